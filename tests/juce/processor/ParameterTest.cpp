// The 21 parameters: order, names, defaults, kinds and their texts in both directions.
#include <gtest/gtest.h>

#include "PluginProcessor.h"

namespace
{
struct ParameterExpectation
{
    int index;
    const char* id;
    const char* name;
    float defaultValue;
    // Chooses how the first test checks the row: as a two-position integer parameter when true,
    // otherwise as a continuous float parameter.
    bool switchParameter;
};

// Rows are in index order, so kExpected[i] describes parameter i;
// SetAndGetByIdWithoutTouchingOthers indexes the array that way and would compare against the
// wrong defaults if a row moved.
const ParameterExpectation kExpected[] = {
    { 0, "kParameterTuning", "Tuning", 0.5f, false },
    { 1, "kParameterCutoff", "Cutoff", 0.0f, false },
    { 2, "kParameterResonance", "Resonance", 0.0f, false },
    { 3, "kParameterEnvmod", "Envmod", 0.0f, false },
    { 4, "kParameterDecay", "Decay", 0.0f, false },
    { 5, "kParameterAccent", "Accent", 0.0f, false },
    { 6, "kParameterVolume", "Volume", 0.75f, false },
    { 7, "kParameterWaveform", "Waveform", 0.0f, true },
    { 8, "kParameterHighpass", "Highpass", 0.0f, false },
    { 9, "kParameterDrive", "Drive", 0.0f, false },
    { 10, "kParameterDistort", "Distort", 0.0f, false },
    { 11, "kParameterDistortMode", "Dist Mode", 0.0f, true },
    { 12, "kParameterResoTrim", "Reso Trim", 0.5f, false },
    { 13, "kParameterGateTrim", "Gate Trim", 1.0f, false },
    { 14, "kParameterDetune", "Detune", 0.5f, false },
    { 15, "kParameterBassBoost", "Bass Boost", 0.5f, false },
    { 16, "kParameterVCFTrim", "VCF Trim", 0.5f, false },
    { 17, "kParameterTrebleBoost", "Treble Boost", 0.5f, false },
    { 18, "kParameterPregain", "Pregain", 0.5f, false },
    { 19, "kParameterVCANoiseLevel", "Noise Level", 0.2f, false },
    { 20, "kParameterVCOFlutter", "VCO Flutter", 0.1f, false },
};

class ParameterTest : public testing::Test
{
protected:
    // gtest builds a new fixture for each test, so every test starts from a freshly constructed
    // processor and values one test sets never reach another.
    PluginProcessor processor;

    // No bounds check: callers pass 0 to 20, the count the first test asserts, and the pointer
    // from getParameters() is dereferenced directly.
    juce::AudioProcessorParameter& parameter(int index) { return *processor.getParameters()[index]; }
};
} // namespace

TEST_F(ParameterTest, TableOrderNamesDefaultsAndKinds)
{
    // ASSERT stops the test here, so the loop below never reads past the parameter list when the
    // count is wrong.
    ASSERT_EQ(processor.getParameters().size(), 21);
    for (const auto& e : kExpected)
    {
        // Tags each failure with the parameter's name, since one loop checks all 21 rows.
        SCOPED_TRACE(e.name);
        auto& p = parameter(e.index);
        // Every parameter must be a RangedAudioParameter, because only that type carries the
        // string ID compared next.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(&p);
        ASSERT_NE(ranged, nullptr);
        EXPECT_EQ(ranged->getParameterID(), e.id);
        // 100 is a generous maximum length, so the full name, such as "Treble Boost", comes back
        // untruncated.
        EXPECT_EQ(p.getName(100), e.name);
        // No parameter carries a unit label; units such as semitones and dB appear only in the
        // value texts.
        EXPECT_EQ(p.getLabel(), "");
        EXPECT_FLOAT_EQ(p.getDefaultValue(), e.defaultValue);
        if (e.switchParameter)
        {
            auto* intParameter = dynamic_cast<juce::AudioParameterInt*>(&p);
            ASSERT_NE(intParameter, nullptr);
            EXPECT_EQ(intParameter->getRange().getStart(), 0);
            EXPECT_EQ(intParameter->getRange().getEnd(), 1);
            // Range 0 to 1 gives two positions, so the host sees exactly two steps.
            EXPECT_EQ(p.getNumSteps(), 2);
        }
        else
        {
            auto* floatParameter = dynamic_cast<juce::AudioParameterFloat*>(&p);
            ASSERT_NE(floatParameter, nullptr);
            // Floats span 0 to 1 with continuous steps (interval 0) and a linear mapping (skew 1),
            // so normalized and plain values coincide; the text tests below rely on this.
            EXPECT_EQ(floatParameter->range.start, 0.0f);
            EXPECT_EQ(floatParameter->range.end, 1.0f);
            EXPECT_EQ(floatParameter->range.interval, 0.0f);
            EXPECT_EQ(floatParameter->range.skew, 1.0f);
            EXPECT_EQ(p.getCategory(), juce::AudioProcessorParameter::genericParameter);
        }
        // After construction every value is its default, except Pregain, which the defaults
        // of the settings put to 0 while its default stays 0.5.
        EXPECT_FLOAT_EQ(p.getValue(), e.index == 18 ? 0.0f : e.defaultValue);
    }
}

TEST_F(ParameterTest, ValueTreeStateIsCalledState)
{
    EXPECT_EQ(processor.parameters.state.getType().toString(), "state");
}

TEST_F(ParameterTest, ValueToText)
{
    struct Case { int index; float value; const char* text; };
    // Plain floats print two decimals; Tuning prints (value - 0.5) * 24 semitones with a sign, so
    // 0.25 gives -0.25 * 24 = -6.0; the two switches print their mode names.
    const Case cases[] = {
        { 1, 0.75f, "0.75" },     { 1, 0.0f, "0.00" },     { 1, 1.0f, "1.00" },
        { 6, 0.333f, "0.33" },    { 20, 0.1f, "0.10" },
        { 0, 0.5f, "+0.0 semitones" },  { 0, 0.0f, "-12.0 semitones" },
        { 0, 1.0f, "+12.0 semitones" }, { 0, 0.25f, "-6.0 semitones" },
        { 0, 0.75f, "+6.0 semitones" },
        { 7, 0.0f, "303 Saw" },   { 7, 1.0f, "303 Square" },
        { 11, 0.0f, "Saturate" }, { 11, 1.0f, "Foldback" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.index) + " at " + std::to_string(c.value));
        EXPECT_EQ(parameter(c.index).getText(c.value, 3), c.text);   // the length is ignored
    }
}

TEST_F(ParameterTest, TextToValue)
{
    struct Case { int index; const char* text; float value; };
    // Parsing reads the leading decimal number, skipping leading spaces and ignoring trailing
    // text, then clamps to 0..1; no number reads as 0. Tuning maps "+3.0" to 3 / 24 + 0.5 = 0.625
    // and a bare "semitones" to 0 / 24 + 0.5 = 0.5. The switches match their names exactly and
    // case-sensitively ("foldback" and "Square" give 0), else fall back to a leading integer.
    const Case cases[] = {
        // plain: the leading decimal number
        { 1, "0.5", 0.5f },        { 1, "  0.25xyz", 0.25f },  { 1, "abc", 0.0f },
        { 1, "1e-1", 0.1f },       { 1, "+.75", 0.75f },       { 1, "", 0.0f },
        { 1, "2", 1.0f },          { 1, "-0.5", 0.0f },         // limited to the range
        // tuning: number / 24 + 0.5
        { 0, "+12 semitones", 1.0f }, { 0, "0", 0.5f }, { 0, "-6", 0.25f },
        { 0, "semitones", 0.5f },     { 0, "+3.0 semitones", 0.625f },
        // waveform: exact names, else the leading integer
        { 7, "303 Square", 1.0f }, { 7, "303 Saw", 0.0f },     { 7, "1", 1.0f },
        { 7, "0", 0.0f },          { 7, "Square", 0.0f },      { 7, "x1", 0.0f },
        // distortion mode
        { 11, "Foldback", 1.0f },  { 11, "Saturate", 0.0f },   { 11, "1", 1.0f },
        { 11, "foldback", 0.0f },  { 11, "Fold", 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.index) + " from '" + c.text + "'");
        // The tolerance absorbs float rounding in cases such as "1e-1" and 3 / 24.
        EXPECT_NEAR(parameter(c.index).getValueForText(c.text), c.value, 1e-6f);
    }
}

TEST_F(ParameterTest, SetAndGetByIdWithoutTouchingOthers)
{
    // The cutoff is addressed by its ID here and read back by index through parameter(1), showing
    // both routes reach the same object.
    processor.setParameterValue(kParameterCutoff, 0.625f);
    EXPECT_FLOAT_EQ(processor.getParameterValue(kParameterCutoff), 0.625f);
    EXPECT_FLOAT_EQ(parameter(1).getValue(), 0.625f);
    EXPECT_FLOAT_EQ(processor.getParameterValue(kParameterVolume), 0.75f);

    // An unknown ID changes nothing and reads as 0.
    processor.setParameterValue("NoSuchParameter", 0.9f);
    EXPECT_FLOAT_EQ(processor.getParameterValue("NoSuchParameter"), 0.0f);
    // Cutoff (1) was just set and Pregain (18) starts at 0 rather than its default, so both are
    // left out of the default check.
    for (int i = 0; i < 21; ++i)
    {
        if (i != 1 && i != 18)
        {
            EXPECT_FLOAT_EQ(parameter(i).getValue(), kExpected[i].defaultValue) << i;
        }
    }
}

TEST_F(ParameterTest, StatusLineTexts)
{
    struct Case { int index; float value; const char* text; };
    // A status text is the name and the value as a whole percent, cut down rather than rounded
    // (0.255 gives 25%); Tuning adds its semitones, Waveform names its shape, Dist Mode shows only
    // the mode name, and the boosts show (value - 0.5) * 12 dB, so 0.75 gives 3.0dB and 0 gives
    // -6.0dB.
    const Case cases[] = {
        { 0, 0.5f, "Tuning: 50%, +0.0 semitones" },
        { 0, 0.25f, "Tuning: 25%, -6.0 semitones" },
        { 1, 0.5f, "Cutoff: 50%" },
        { 2, 0.999f, "Resonance: 99%" },        // truncated, not rounded
        { 3, 1.0f, "Envmod: 100%" },
        { 4, 0.255f, "Decay: 25%" },
        { 5, 0.0f, "Accent: 0%" },
        { 6, 0.75f, "Volume: 75%" },
        { 7, 1.0f, "Waveform: Square" },
        { 7, 0.0f, "Waveform: Saw" },
        { 9, 0.5f, "Drive: 50%" },
        { 11, 0.0f, "Saturate" },
        { 11, 1.0f, "Foldback" },
        { 13, 1.0f, "Gate Trim: 100%" },
        { 15, 1.0f, "Bass Boost: 6.0dB" },
        { 15, 0.5f, "Bass Boost: 0.0dB" },
        { 17, 0.0f, "Treble Boost: -6.0dB" },
        { 17, 0.75f, "Treble Boost: 3.0dB" },
        { 19, 0.2f, "Noise Level: 20%" },
        { 20, 0.1f, "VCO Flutter: 10%" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The value is set on the parameter object and read back through the processor by index,
        // so the status text follows the parameter's current value.
        parameter(c.index).setValue(c.value);
        EXPECT_EQ(processor.getParameterDisplayText(c.index), c.text);
    }
    // Pregain is not in the table above, so it is read at its constructed value of 0.
    EXPECT_EQ(processor.getParameterDisplayText(18), "Pregain: 0%");
    // Beyond the table: no parameter, value 0, no name.
    EXPECT_EQ(processor.getParameterDisplayText(21), ": 0%");
    EXPECT_EQ(processor.getParameterDisplayText(-1), ": 0%");
}
