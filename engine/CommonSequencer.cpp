/*
 * Allocates and fills the pitch-class table on construction and frees it on destruction.
 */
#include "CommonSequencer.h"

CommonSequencer::CommonSequencer() : pitchClassTable(new int[kPitchClassTableSize])
{
    for (int i = 0; i < kPitchClassTableSize; ++i)
        pitchClassTable[i] = i % 12;
}

CommonSequencer::~CommonSequencer()
{
    delete[] pitchClassTable;
}
