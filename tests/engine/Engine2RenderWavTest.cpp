// The render helper: a pattern through the voice, the drive stage and the volume
// into a WAV file, read back unchanged apart from the 24-bit rounding.

#include "DriveStage.h"
#include "RenderToWav.h"
#include "Synth303.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#ifdef ZEL3X_HAVE_SNDFILE
#include <sndfile.h>

TEST(Engine2RenderWav, APatternRenderedToAFileReadsBackAsRendered)
{
    const double rate = 48000.0;
    const std::string path = ::testing::TempDir() + "engine2_pattern0.wav";

    auto synth = std::make_unique<Synth303>();
    DriveStage drive;
    ASSERT_TRUE(renderPatternToWav(*synth, drive, 0, 0.5, rate, path));

    // the same render again, kept in memory
    auto again = std::make_unique<Synth303>();
    DriveStage drive2;
    prepareVoice(*again, rate);
    again->currentPattern = 0;
    again->start();
    std::vector<float> expected(24000);
    renderChainBlocks(*again, drive2, expected.data(), 24000, 512, rate);

    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(info.samplerate, 48000);
    EXPECT_EQ(info.channels, 1);
    ASSERT_EQ(info.frames, 24000);
    std::vector<float> read(24000);
    EXPECT_EQ(sf_readf_float(file, read.data(), 24000), 24000);
    sf_close(file);
    std::remove(path.c_str());

    double energy = 0.0;
    for (size_t i = 0; i < read.size(); ++i)
    {
        ASSERT_NEAR(read[i], std::max(-1.0f, std::min(1.0f, expected[i])), 2.0f / 8388608.0f) << i;
        energy += static_cast<double>(read[i]) * read[i];
    }
    EXPECT_GT(energy, 1.0);   // the default pattern sounds
}

TEST(Engine2RenderWav, AnUnwritablePathIsReported)
{
    auto synth = std::make_unique<Synth303>();
    DriveStage drive;
    EXPECT_FALSE(renderPatternToWav(*synth, drive, 0, 0.01, 44100.0, "/nonexistent-dir/x.wav"));
}
#endif
