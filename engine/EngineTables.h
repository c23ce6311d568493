#pragma once

#include "LadderLoopLimit.h"
#include "VcaNoiseRecording.h"
#include "WavetableSet.h"

#include <cstdint>

// Tables of the voice that are computed when the program is built (by the program in
// engine/tablegen, from the same code that can still compute them at run time) and carried
// in it as constant data: a new voice only points at them.
namespace EngineTables
{
// The voice's wavetable sets A, B, C, D, made from WavetableSet::kVoiceRecipes.
extern const WavetableSet::Constants wavetableSets[WavetableSet::kVoiceSets];

// LadderLoopLimit::computeTable's result.
extern const double ladderLoopLimit[LadderLoopLimit::kEntries];

// VcaNoiseRecording::compute's result.
extern const int16_t vcaNoiseRecording[VcaNoiseRecording::kLength];
} // namespace EngineTables
