/*
 * The analyser view shows the audio file held by the processor as a min/max waveform, with left
 * and right markers bounding a span and one line per pattern step between them. Detect copies the
 * marked span, normalises it, analyses it at the file's own rate and writes the result into the
 * sequencer's current pattern. Button presses arrive through controlClicked, while presses that
 * hit no button become handle drags, a playback seek, or nothing inside a small reserved strip.
 * tick rewrites the button captions and releases unused analyser audio. When help is toggled, the
 * help text replaces the wave and fades in across paints; helpSeen remembers the state last
 * painted, so any toggle restarts the fade.
 */
#include "CPatternAnalyzer.h"

#include "ViewTypeface.h"

#include "AnalysisBuffer.h"
#include "Pattern.h"
#include "PluginEditor.h"
#include "SafeText.h"
#include "Synth303.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Four paragraphs, each drawn at its own baseline from kHelpLines; their embedded newlines are
// honoured both when measuring and when drawing.
const char* const kHelpTexts[4] = {
    "Instructions\n\n",
    "1. Sample one measure of a pattern with the 303 set to:\n"
    "  - Minimum Resonance\n"
    "  - Maximum Cutoff, Envmod, Decay and Accent\n"
    "  - Sawtooth waveform, Low tempo, Tuning at center and Volume so no clipping occurs\n",
    "2. After Loading the audio adjust the number of steps you wish to detect and\n"
    "\t   set the left and right markers so that the lines line up with the steps\n",
    "3. Select Detect, ZEL3 will attempt to transcribe the pattern\n",
};
// baselines of the four texts, in lines of 14 units
const float kHelpLines[4] = { 1.0f, 2.5f, 6.75f, 9.0f };

const juce::Colour kWaveColour(0xFF9AA2B4u);
const juce::Colour kStepLineColour(0x96FFFFFFu);
const juce::Colour kMarkerColour(0xFFFF6400u);
const juce::Colour kNoWaveColour(0xFADCE6FFu);


// Used to pin marker and seek fractions to the wave area, so a press or drag beyond its edges
// lands on the file's start or end.
float clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}
}

// The six buttons stack 21 units apart down the left column; tick rewrites the Play and Steps
// captions afterwards.
CPatternAnalyzer::CPatternAnalyzer(juce::Image* image, PluginEditor* owner) : MyCustomDisplay(image, owner)
{
    addControl(kPlayWave, kControlButton, 4.0f, 5.0f, 90.0f, 18.0f, "Play Wave", 0.0f);
    addControl(kPlayPattern, kControlButton, 4.0f, 26.0f, 90.0f, 18.0f, "Play Pattern", 0.0f);
    addControl(kDetect, kControlButton, 4.0f, 47.0f, 90.0f, 18.0f, "Detect", 0.0f);
    addControl(kHelp, kControlButton, 4.0f, 68.0f, 90.0f, 18.0f, "Help", 0.0f);
    addControl(kLoad, kControlButton, 4.0f, 89.0f, 90.0f, 18.0f, "Load", 0.0f);
    addControl(kSteps, kControlButton, 5.0f, 110.0f, 90.0f, 18.0f, "Steps 16", 0.0f);

    // The load dialog starts in the data folder's Audio Patterns subfolder; with no processor or
    // an empty data folder, folder keeps its default.
    if (auto* p = processor())
    {
        const auto dataFolder = safetext::fromCString(p->getDataFolder(), PluginProcessor::kDataFolderSize);
        if (dataFolder.isNotEmpty())
            folder = juce::File(dataFolder).getChildFile("Audio Patterns");
    }
}

CPatternAnalyzer::~CPatternAnalyzer() = default;

PluginProcessor* CPatternAnalyzer::processor() const
{
    return editor != nullptr ? &editor->getProcessor() : nullptr;
}

// Without a sequencer, the step count that is shown and drawn falls back to 16.
int CPatternAnalyzer::patternLength() const
{
    return sequencer != nullptr ? sequencer->getCurrentPattern().getPlayLength() : 16;
}

bool CPatternAnalyzer::hasWave() const
{
    const auto* p = processor();
    // the samples already loaded are the sign: the file is never read again
    return p != nullptr && fileSampleCount() > 0;
}

// The loaded length is clamped to the buffer's sample count, so a negative or oversized
// analyserFileLength never reads past the buffer; a buffer with no channel counts as empty.
int CPatternAnalyzer::fileSampleCount() const
{
    const auto* p = processor();
    if (p == nullptr || p->analyserFileBuffer().getNumChannels() < 1)
        return 0;
    return std::clamp(p->analyserFileLength, 0, p->analyserFileBuffer().getNumSamples());
}

// Maps a fraction of the wave area to a pixel column, truncating; for example, width 500, left 100
// and fraction 0.5 give 350.
int CPatternAnalyzer::xForFraction(float fraction) const
{
    return static_cast<int>(waveWidth() * fraction + waveLeft());
}

// The inverse of xForFraction, and not clamped: pixels left of the wave give negative fractions
// and pixels right of it give values above 1; a zero or NaN width gives 0.
float CPatternAnalyzer::fractionForPixel(int x) const
{
    const float width = waveWidth();
    if (!(width > 0.0f))
        return 0.0f;
    return (static_cast<float>(x) - waveLeft()) / width;
}

// ---------------------------------------------------------------- timer and buttons

void CPatternAnalyzer::tick(bool visible)
{
    // the memory of a file the audio thread no longer plays goes back soon, shown or not
    if (auto* p = processor())
        p->releaseUnusedAnalyserAudio();
    // While shown, the captions are rewritten and marked dirty on every tick so they follow
    // playback started or stopped elsewhere, and the full repaint moves the play cursor.
    if (visible)
    {
        const auto* p = processor();
        if (auto* c = findControl(kPlayWave))
        {
            c->setText(p != nullptr && p->analyserPlayback.load() != 0 ? "Stop Wave" : "Play Wave");
            c->dirty = 1;
        }
        if (auto* c = findControl(kPlayPattern))
        {
            c->setText(sequencer != nullptr && sequencer->running != 0 ? "Stop Pattern" : "Play Pattern");
            c->dirty = 1;
        }
        if (auto* c = findControl(kSteps))
        {
            c->setText(juce::String::formatted("Steps %d", patternLength()).toRawUTF8());
            c->dirty = 1;
        }
        repaint();
    }
    MyCustomDisplay::tick(visible);
}

void CPatternAnalyzer::controlClicked(int id)
{
    auto* p = processor();
    switch (id)
    {
        case kPlayWave:
        {
            if (p == nullptr)
                break;
            const bool start = p->analyserPlayback.load() == 0;
            // without a clicked position since the last press, playing starts at the file's
            // start (the seek goes first, so no block plays from the old position)
            if (start && positionSet == 0)
                p->analyserPlayPosition.seek(0.0);
            // positionSet is cleared on each press, whether it starts or stops, so the next start
            // goes back to zero unless the wave is clicked again in between.
            p->analyserPlayback.store(start ? 1 : 0);
            positionSet = 0;
            break;
        }
        case kPlayPattern:
            if (sequencer == nullptr)
                break;
            // captureIndex is reset only when this press starts the sequencer, not when it stops
            // it.
            sequencer->setRunning(sequencer->running != 0 ? 0 : 1);
            if (sequencer->running != 0 && p != nullptr)
                p->captureIndex = 0;
            break;
        case kDetect:
            detect();
            break;
        case kHelp:
            helpShown = helpShown != 0 ? 0 : 1;
            break;
        case kLoad:
        {
            if (editor == nullptr)
                break;
            FileDialogs::Request request;
            request.title = "Select Audio File...";
            request.startLocation = folder;
            request.filters = "*.wav;*.aif;*.mp3";
            request.mode = FileDialogs::Mode::openOne;
            juce::Component::SafePointer<CPatternAnalyzer> safe(this);
            editor->getFileDialogs().chooseFiles(request, [safe](const juce::Array<juce::File>& files)
            {
                // the view may have closed while the chooser was open
                if (safe == nullptr || files.isEmpty())
                    return;
                // Only the first file is used; it becomes the next dialog's start location and the
                // editor's last chosen file even if loading it then fails.
                safe->folder = files.getFirst();
                if (safe->editor != nullptr)
                    safe->editor->lastChosenFile = files.getFirst();
                safe->loadAndDetect(files.getFirst());
            });
            break;
        }
        default:
            break;
    }
}

// ---------------------------------------------------------------- files

bool CPatternAnalyzer::isInterestedInFileDrag(const juce::StringArray&)
{
    // Every drag is accepted; the file is judged only when loadAndDetect asks the processor to
    // load it.
    return true;
}

void CPatternAnalyzer::filesDropped(const juce::StringArray& files, int, int)
{
    if (files.isEmpty())
        return;
    // Only the first dropped file is loaded, and the help is hidden even when loading fails.
    loadAndDetect(juce::File(files[0]));
    helpShown = 0;
}

bool CPatternAnalyzer::loadAndDetect(const juce::File& file)
{
    auto* p = processor();
    if (p == nullptr)
        return false;
    // a file that cannot be read or is refused leaves the loaded wave (and the pattern) as
    // they were
    const auto result = p->loadAnalyserAudioFile(file.getFullPathName());
    if (result != PluginProcessor::AnalyserLoad::loaded)
    {
        if (editor != nullptr)
            editor->setInfoText(PluginProcessor::describeAnalyserLoad(result, file.getFileName()), kLoadMessageTicks);
        return false;
    }
    // A successful load is transcribed at once, using the current markers and the pattern's step
    // count.
    detect();
    repaint();
    return true;
}

// ---------------------------------------------------------------- detection

void CPatternAnalyzer::detect(bool storeUndoFirst)
{
    // The marked span in samples: with 100000 samples and markers 0.25 and 0.75 it covers
    // 25000..75000; end is kept at or after start, so the copied length is never negative.
    const int n = fileSampleCount();
    int start = static_cast<int>(static_cast<float>(n) * leftMarker);
    int end = static_cast<int>(static_cast<float>(n) * rightMarker);
    start = std::clamp(start, 0, n);
    end = std::clamp(end, start, n);

    // pitch is measured at the file's own rate: a 48 kHz recording would otherwise read sharp
    const double fileRate = processor()->analyserFileRate;
    // A rate outside 1 Hz to 1 MHz, or NaN (which fails both comparisons), falls back to 44100.
    const int rate = fileRate >= 1.0 && fileRate <= 1.0e6 ? static_cast<int>(std::lround(fileRate)) : 44100;
    // An empty span gives an empty buffer, so nothing is copied or scaled.
    AnalysisBuffer buffer(end - start, rate);
    if (buffer.size > 0)
    {
        const float* source = processor()->analyserFileBuffer().getReadPointer(0);
        std::memcpy(buffer.data, source + start, static_cast<size_t>(buffer.size) * sizeof(float));
        // Normalising to a peak of 1 makes the analysis independent of recording level; a
        // near-silent span stays unscaled, which avoids a huge gain.
        const float peak = buffer.peakMagnitude(-1, -1);
        if (peak > 1e-6f)
        {
            const float gain = 1.0f / peak;
            for (int i = 0; i < buffer.size; ++i)
                buffer.data[i] *= gain;
        }
    }

    if (sequencer != nullptr)
    {
        Pattern& pattern = sequencer->getCurrentPattern();
        // The pattern's play length sets how many steps the span is split into; the arrays have
        // room for kMaxSteps.
        const int steps = pattern.getPlayLength();
        int notes[Pattern::kMaxSteps] = {};
        int gates[Pattern::kMaxSteps] = {};
        int accents[Pattern::kMaxSteps] = {};
        int slides[Pattern::kMaxSteps] = {};
        // Only a successful analysis rewrites the pattern; on failure, both the pattern and the
        // undo slot stay untouched.
        if (buffer.analyse(notes, gates, accents, slides, steps))
        {
            // the menu's Undo brings the pattern back: steps, length, shuffle and triplet
            if (storeUndoFirst && editor != nullptr)
                editor->storeUndo(pattern, kUndoName);
            pattern.setFromAnalysis(steps, notes, gates, accents, slides);
            pattern.normalizeFlags();
        }
    }
    // Detection always hides the help and repaints, even with no sequencer or a failed analysis.
    helpShown = 0;
    repaint();
}

// ---------------------------------------------------------------- mouse

void CPatternAnalyzer::mouseDown(const juce::MouseEvent& e)
{
    // The base handler deals with button hits first; only when pressedId is still negative
    // afterwards is the press tested against handles, the reserved strip and the wave.
    MyCustomDisplay::mouseDown(e);
    const int x = e.x;
    const int y = e.y;
    const int height = getHeight();
    if (pressedId < 0)
    {
        // Handles are 8 px squares in the bottom 8 px row: the left one starts at its marker line
        // and extends right, and the right one ends at its marker line, hence the -8.
        const int left = xForFraction(leftMarker);
        const int right = static_cast<int>(waveWidth() * rightMarker + waveLeft() - 8.0f);
        const bool bottom = y >= height - 8 && y < height;
        const float s = scale;
        // A strip 64 by 16 units at x 368 along the top edge takes no press; the width is a
        // difference of truncated edges so it matches the pixels.
        const juce::Rectangle<int> reserved(static_cast<int>(368.0f * s), 0,
                                            static_cast<int>(368.0f * s + 64.0f * s) - static_cast<int>(368.0f * s),
                                            static_cast<int>(16.0f * s));
        // The left handle is tested first, so where the two handles overlap the left one wins.
        if (bottom && x >= left && x < left + 8)
        {
            pressedId = kLeftHandle;
        }
        else if (bottom && x >= right && x < right + 8)
        {
            pressedId = kRightHandle;
        }
        else if (!reserved.contains(x, y))
        {
            pressedId = kPlaybackPosition;
            // The seek goes to a whole sample, the clicked fraction pinned to 0..1 times the file
            // length; a click halfway across an 88200-sample file seeks to 44100. positionSet then
            // tells the next Play Wave to keep this position.
            if (auto* p = processor())
                p->analyserPlayPosition.seek(static_cast<double>(
                    static_cast<int>(clamp01(fractionForPixel(x)) * static_cast<float>(fileSampleCount()))));
            positionSet = 1;
            repaint();
        }
        else
        {
            pressedId = kNoAction;
        }
    }
    // kSteps can only come from the base handler's button hit; the length at the moment of the
    // press is the reference for the drag.
    if (pressedId == kSteps)
        dragStartLength = patternLength();
}

void CPatternAnalyzer::mouseDrag(const juce::MouseEvent& e)
{
    // a falls outside 0..1 when the drag leaves the wave area, so each case clamps it.
    const float a = fractionForPixel(e.x);
    switch (pressedId)
    {
        case kLeftHandle:
            // the left marker pushes the right one along
            leftMarker = clamp01(a);
            // Keeps rightMarker within leftMarker..1, so dragging the left marker past the right
            // one carries both.
            rightMarker = std::max(leftMarker, std::min(rightMarker, 1.0f));
            repaint();
            break;
        case kRightHandle:
            // The right marker stops at 1 and cannot pass left of the left marker, though it may
            // reach the same position.
            rightMarker = std::max(leftMarker, std::min(a, 1.0f));
            repaint();
            break;
        case kSteps:
            if (sequencer != nullptr)
            {
                // upward lengthens, four pixels a step
                const float moved = std::round(static_cast<float>(e.y - mouseDownY));
                // Dragging 20 px up from length 16 gives 16 - (-20 * 0.25) = 21; the result is
                // clamped to 1..kMaxSteps.
                const int length = static_cast<int>(static_cast<float>(dragStartLength) - moved * 0.25f);
                sequencer->getCurrentPattern().setLength(std::clamp(length, 1, Pattern::kMaxSteps));
                repaint();
            }
            break;
        case kPlaybackPosition:
            if (auto* p = processor())
                p->analyserPlayPosition.seek(
                    static_cast<double>(static_cast<int>(static_cast<float>(fileSampleCount()) * clamp01(a))));
            repaint();
            break;
        default:
            break;
    }
}

void CPatternAnalyzer::mouseUp(const juce::MouseEvent&)
{
    // Clearing both pressed fields ends any drag, so later mouseDrag calls fall to the default
    // case and do nothing.
    if (pressedId == kPlaybackPosition)
        repaint();
    pressedIndex = -1;
    pressedId = -1;
}

// ---------------------------------------------------------------- drawing

void CPatternAnalyzer::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
    // Any change of helpShown since the last paint restarts the fade, whether the help was
    // switched on or off.
    if (helpShown != helpSeen)
        fadeCounter = 0;
    helpSeen = helpShown;

    if (helpShown != 0)
        paintHelp(g);
    else if (!hasWave())
    {
        g.setColour(kNoWaveColour);
        g.setFont(viewFont(20.0f * scale));
        drawWholeText(g, "NO WAVE LOADED",
                      juce::Rectangle<float>(waveLeft(), 0.0f, waveWidth(), static_cast<float>(getHeight())),
                      juce::Justification::centred);
    }
    else
        paintWave(g);

    // the help fades in over the paints after it was switched on
    if (fadeCounter < 1000)
        ++fadeCounter;

    // The buttons are painted last, on top of the wave or the help.
    MyCustomDisplay::paint(g);
}

void CPatternAnalyzer::paintHelp(juce::Graphics& g)
{
    const float s = scale;
    // the lines are narrowed where needed so that none wraps into the next text
    juce::Font font = viewFont(14.0f * s);
    float widest = 0.0f;
    for (const char* text : kHelpTexts)
        for (const auto& line : juce::StringArray::fromLines(text))
            widest = std::max(widest, font.getStringWidthFloat(line));
    const float room = waveWidth() - 2.0f;
    if (widest > room && room > 0.0f)
        font.setHorizontalScale(room / widest);
    g.setFont(font);
    for (int k = 0; k < 4; ++k)
    {
        // Each paragraph brightens over five paints, starting five paints after the previous one:
        // paragraph 2 begins at fadeCounter 10 and is full at 15, sliding up 10 px into place as
        // it brightens.
        const float h = std::clamp(static_cast<float>(fadeCounter - 5 * k) / 5.0f, 0.0f, 1.0f);
        g.setColour(juce::Colour(static_cast<juce::uint8>(static_cast<int>(220.0f * h)),
                                 static_cast<juce::uint8>(static_cast<int>(230.0f * h)),
                                 static_cast<juce::uint8>(static_cast<int>(255.0f * h)), static_cast<juce::uint8>(250)));
        const float baseline = kHelpLines[k] * 14.0f * s + (1.0f - h) * 10.0f;
        g.drawMultiLineText(kHelpTexts[k], static_cast<int>(waveLeft()), static_cast<int>(baseline),
                            static_cast<int>(waveWidth()), juce::Justification::left);
    }
}

void CPatternAnalyzer::paintWave(juce::Graphics& g)
{
    const float s = scale;
    const float e = waveLeft();
    const float f = waveWidth();
    const int width = getWidth();
    const int height = getHeight();
    const float middle = static_cast<float>(height) / 2.0f;
    const int n = fileSampleCount();
    if (!(f > 0.0f))
        return;

    g.setColour(kWaveColour);
    // The centre line runs from the wave's left edge to the right edge of the view.
    g.drawLine(e, middle, static_cast<float>(width), middle, gViewStrokeWidth);

    // each pixel column shows the extremes of its share of the file; a file shorter than the
    // view gives every column at least one sample
    const float* samples = processor()->analyserFileBuffer().getReadPointer(0);
    // For example, 441000 samples over 500 columns gives 882 per column, while 100 samples over
    // 500 columns gives 0.2, a span of 1, and columns that repeat samples.
    const float perPixel = static_cast<float>(n) / f;
    const int64_t span = std::max<int64_t>(1, static_cast<int64_t>(perPixel));
    for (int c = 0; static_cast<float>(c) < f; ++c)
    {
        const int64_t first = static_cast<int64_t>(static_cast<float>(c) * perPixel);
        // A column whose span would run past the end of the file is left blank.
        if (first < 0 || first + span > n)
            continue;
        float lowest = samples[first];
        float highest = samples[first];
        for (int64_t i = first + 1; i < first + span; ++i)
        {
            lowest = std::min(lowest, samples[i]);
            highest = std::max(highest, samples[i]);
        }
        // Both extremes are drawn as bars mirrored about the middle, at 50 units per unit of
        // amplitude and capped at half the height, so the larger magnitude is the one that shows.
        for (const float v : { highest, lowest })
        {
            const float half = std::min(std::abs(v) * 50.0f * s, middle);
            g.fillRect(juce::Rectangle<float>(static_cast<float>(c) + e, middle - half, 1.0f, 2.0f * half));
        }
    }

    // play cursor
    if (n > 0)
    {
        const double position = processor()->analyserPlayPosition.get();
        // The position in samples is mapped into the wave area; the finite and range check drops
        // any cursor computed from a bad position.
        const double x = position * f / n + e;
        if (std::isfinite(x) && std::abs(x) < 1e6)
        {
            g.setColour(juce::Colours::white);
            g.fillRect(juce::Rectangle<float>(static_cast<float>(static_cast<int>(x)), 0.0f, 1.0f,
                                              static_cast<float>(height)));
        }
    }

    // step lines between the markers, the first on the left marker
    const float left = f * leftMarker + e;
    const float right = f * rightMarker + e;
    const int length = patternLength();
    g.setColour(kStepLineColour);
    for (int i = 0; i < length; ++i)
    {
        // The lines split the marked span evenly: with left 100, right 500 and 16 steps they fall
        // at 100, 125, up to 475, and the right marker closes the last step.
        const int x = static_cast<int>(static_cast<float>(i) * (right - left) / static_cast<float>(length) + left);
        g.fillRect(juce::Rectangle<float>(static_cast<float>(x), 50.0f * s, 1.0f,
                                          std::max(static_cast<float>(height) - 100.0f * s, 0.0f)));
    }

    // markers with their handles: the left one's handle right of its line, the right one's left
    g.setFont(viewFont(8.0f));
    // The right handle sits 8 px left of its line, so both handles stay between the markers,
    // matching the hit tests in mouseDown.
    const struct
    {
        int x;
        int handle;
        const char* letter;
    } markers[2] = {
        { xForFraction(leftMarker), xForFraction(leftMarker), "L" },
        { xForFraction(rightMarker), xForFraction(rightMarker) - 8, "R" },
    };
    for (const auto& m : markers)
    {
        g.setColour(kMarkerColour);
        g.fillRect(juce::Rectangle<float>(static_cast<float>(m.x), 0.0f, 1.0f, static_cast<float>(height)));
        const juce::Rectangle<float> square(static_cast<float>(m.handle), static_cast<float>(height - 8), 8.0f, 8.0f);
        g.fillRect(square);
        g.setColour(juce::Colours::black);
        drawWholeText(g, m.letter, square, juce::Justification::centred);
    }
}
