#pragma once

#include <string>
#include <vector>

class Synth303;
class DriveStage;

// Renders the default voice the way the processor drives it: per block the
// sample rate and rate ratio are handed over, engine 2 renders, then (when given)
// the drive stage runs on the block. No allocation inside the loop.
void renderVoiceBlocks(Synth303& synth, DriveStage* drive, float* out, int count, int blockSize,
                       double sampleRate);

// The whole output chain as the processor runs it, in blocks: voice, drive stage,
// then out = VCA noise + Volume^2 x sample (the Volume knob taken as it stands).
void renderChainBlocks(Synth303& synth, DriveStage& drive, float* out, int count, int blockSize,
                       double sampleRate);

// Sets the synth up for rendering at the given rate (knob defaults as constructed).
void prepareVoice(Synth303& synth, double sampleRate);

// Renders seconds of pattern `pattern` (running from step 0) through the output
// chain (renderChainBlocks) and writes a mono 24-bit WAV file, clipped at full scale. Returns false when the file
// cannot be written or when the program was built without libsndfile.
bool renderPatternToWav(Synth303& synth, DriveStage& drive, int pattern, double seconds, double sampleRate,
                        const std::string& path);

// Writes samples as a mono 24-bit WAV file (false without libsndfile or on error).
bool writeWav(const std::string& path, const std::vector<float>& samples, int sampleRate);
