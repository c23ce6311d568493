#pragma once

#include "TuningClient.h"

#include <cstdint>

// The MTS-ESP tuning client of one processor instance.
//
// When the platform has an MTS-ESP master library ("libMTS.so"), the client binds it at
// run time, registers with it and answers with the connected master's tuning. Without the
// library (or without a master) it answers from a table of its own: equal temperament
// (A4 = 440 Hz) until a MIDI Tuning Standard message received through parseMidiData
// retunes notes.
//
// noteFrequency and parseMidiData run on the audio thread: they neither allocate nor lock.
class MtsClient final : public TuningClient
{
public:
    MtsClient();                 // registers with the master library when it is present
    ~MtsClient() override;       // deregisters

    MtsClient(const MtsClient&) = delete;
    MtsClient& operator=(const MtsClient&) = delete;

    // TuningClient: the frequency of a MIDI note (0..127; other values wrap) on a channel.
    double noteFrequency(int note, int midiChannel) const override;

    // True when the master library is bound and reports a connected master.
    bool hasMaster() const;
    // The master's scale name, or the name of the client's own tuning ("12-TET" until a
    // bulk dump names it). Never null.
    const char* getScaleName() const;

    // Takes one MIDI message (a complete system-exclusive message with or without its
    // F0 / F7 framing). MIDI Tuning Standard messages retune the client's own table; with a
    // bound master the message also goes to the library. Returns true when the client's
    // table was changed. Malformed or foreign messages change nothing.
    bool parseMidiData(const uint8_t* data, int size);

    // True when the master library was found and its entry points bound.
    bool isLibraryBound() const { return library != nullptr; }

    // The client's own table back to equal temperament.
    void resetOwnTuning();

    // The client's own frequency for a note, ignoring any master.
    double ownFrequency(int note) const { return ownTable[note & 127]; }

    static constexpr int kNameLength = 16;

private:
    bool applyBulkDump(const uint8_t* body, int size, int dataStart);
    bool applySingleNoteChange(const uint8_t* body, int size, int countIndex);
    bool applyOctaveTuning(const uint8_t* body, int size, bool twoByte);
    static double frequencyFromMts(int semitone, int fraction14);

    double ownTable[128] {};
    char ownScaleName[kNameLength + 1] {};

    // The bound master library (dlopen handle) and its entry points.
    void* library = nullptr;
    void (*libRegister)() = nullptr;
    void (*libDeregister)() = nullptr;
    bool (*libHasMaster)() = nullptr;
    const double* (*libTuningTable)() = nullptr;
    const char* (*libScaleName)() = nullptr;
    void (*libParseMidi)(const unsigned char*, int) = nullptr;
};
