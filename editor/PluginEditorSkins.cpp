// The panel's skin: "Gui.ini", the skin key files and the token files of ZEL2 skins.
#include "PluginEditor.h"

#include "CBitmapButton.h"
#include "CBitmapRocker.h"
#include "CBitmapSlider.h"
#include "CHorizontalSwitch.h"
#include "CIlluButton.h"
#include "CScrollDigits.h"
#include "FileBytes.h"
#include "SafeText.h"
#include "SkinTextReader.h"
#include "SkinTokens.h"
#include "ZEL2Display.h"

#include <cmath>
#include <cstring>
#include <string>

#include <sys/stat.h>

namespace
{
// Counted in UTF-8 bytes including the terminating zero, so makeDataPath accepts at most 255 bytes
// of data folder plus relative path.
constexpr int kPathLimit = 256;        // data folder + file name, with its end
// Sets the size of the key and quoted-value buffers in parseKeyFile. isUsableSkinName holds skin
// names to kKeyLimit - 1 = 79 bytes, so any name writeGuiIni writes fits the buffer it is read
// back into.
constexpr size_t kKeyLimit = 80;       // keys and quoted values of key files: 79 characters
// The skin used when neither "Gui.ini" nor the named skin file leaves a usable name. writeGuiIni
// also writes it in place of an unusable name.
constexpr const char* kDefaultSkinFileName = "ZEL3-DevuvaZad-2.zel3skin";
// Sets the size of the word and quoted-path buffers in buildZel2Panel.
constexpr size_t kTokenLimit = 256;    // words and quoted paths of token files: 255 characters
// The scales real token-file skins use; anything beyond is held to these ends.
constexpr double kMinSkinScale = 0.25;
// For example, SKIN_SCALE 8.0 is held to 4.0, so a rectangle width of 300 becomes 1200.
constexpr double kMaxSkinScale = 4.0;

// Chooses which four-component array a colour key writes: textColour, litColour or unlitColour.
enum ColourTarget
{
    kTextColour,
    kLitColour,
    kUnlitColour
};

// Binds one key-file key to a colour array (target) and to an index in it (component 0..3 for R,
// G, B, A).
struct ColourKey
{
    const char* key;
    int target;
    int component;
};

// Each colour has its R, G, B and A keys. parseKeyFile matches them with a case-sensitive strcmp,
// and the first match ends the search.
const ColourKey kColourKeys[] = {
    { "TextColorR", kTextColour, 0 },  { "TextColorG", kTextColour, 1 },  { "TextColorB", kTextColour, 2 },
    { "TextColorA", kTextColour, 3 },  { "LitColorR", kLitColour, 0 },    { "LitColorG", kLitColour, 1 },
    { "LitColorB", kLitColour, 2 },    { "LitColorA", kLitColour, 3 },    { "UnlitColorR", kUnlitColour, 0 },
    { "UnlitColorG", kUnlitColour, 1 }, { "UnlitColorB", kUnlitColour, 2 }, { "UnlitColorA", kUnlitColour, 3 },
};

// A file that cannot be opened for reading and writing counts as missing. Checked on the
// permission bits too, so that a write-protected file is refused even for a privileged user.
bool canOpenForReadWrite(const juce::File& file)
{
    // Absence, or no access as JUCE reports it, refuses at once. A failing stat below also counts
    // as missing.
    if (!file.existsAsFile() || !file.hasReadAccess() || !file.hasWriteAccess())
        return false;
    struct stat info {};
    if (::stat(file.getFullPathName().toRawUTF8(), &info) != 0)
        return false;
    // The file passes when any of the owner, group or other write bits is set. For example, mode
    // 0444 is refused and 0644 is accepted.
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}
}

juce::String PluginEditor::dataFolderPath() const
{
    // The array's size is passed along with it, so the conversion has the buffer's bound.
    return safetext::fromCString(processor.dataFolder, sizeof processor.dataFolder);
}

// The data folder + a relative path from a skin file or "Gui.ini". Refused when the path is
// empty, absolute, climbs out of the data folder, or the whole does not fit the path limit.
bool PluginEditor::makeDataPath(const juce::String& relativePath, juce::File& out) const
{
    const juce::String folder = dataFolderPath();
    // The data folder must itself be absolute, so every accepted result is an absolute path.
    if (relativePath.isEmpty() || folder.isEmpty() || !juce::File::isAbsolutePath(folder))
        return false;
    // A path rooted at either separator, or starting with '~', is refused before the folder is
    // prefixed.
    if (relativePath.startsWithChar('/') || relativePath.startsWithChar('\\') || relativePath.startsWithChar('~'))
        return false;
    juce::StringArray parts;
    // The path is split on both separators, so "a/../b" and "a\..\b" each yield a ".." part. Only
    // a part that is exactly ".." refuses the path; "a..b" passes.
    parts.addTokens(relativePath, "/\\", {});
    if (parts.contains(".."))
        return false;
    // No separator is inserted here, so folder "/data/" plus "skins/x.png" gives
    // "/data/skins/x.png".
    const juce::String full = folder + relativePath;
    // The byte count excludes the terminating zero, so a total of 256 bytes or more is refused.
    if (static_cast<int>(full.getNumBytesAsUTF8()) >= kPathLimit)
        return false;
    // out is assigned only on success; every refusal leaves it untouched.
    out = juce::File(full);
    return true;
}

// A skin name must name a file of the data folder that "Gui.ini" can hold and the key-file
// reader can read back: not empty, at most 79 bytes, no double quote and no control
// character, and a path that passes the data-folder check (relative, not climbing out).
bool PluginEditor::isUsableSkinName(const juce::String& name) const
{
    // The quote test keeps writeGuiIni's quoted line `Skin = "..."` readable by readQuotedString.
    if (name.isEmpty() || name.getNumBytesAsUTF8() > kKeyLimit - 1 || name.containsChar('"'))
        return false;
    // Characters are walked as code points, and C0 controls and DEL are refused. For example, a
    // newline in a name would split the line-based "Gui.ini" format.
    for (auto p = name.getCharPointer(); !p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7F)
            return false;
    juce::File file;
    // Only the path is checked; the file does not have to exist.
    return makeDataPath(name, file);
}

// Reads "key = value" entries until the reader is exhausted, and lines starting with ';' are
// skipped whole. "Skin" (and, in "Gui.ini" only, "Background") take a quoted string into
// gSkinFileName or gBackgroundFileName. The twelve colour keys take an integer whose low byte goes
// into the colour array. With guiIni set, each colour is also recorded by key so writeGuiIni can
// write it back. After an unknown key, only the word and an optional '=' are consumed, so its
// value is read as the next key.
void PluginEditor::parseKeyFile(SkinTextReader& reader, bool guiIni)
{
    // One buffer is shared by Skin and Background, and it is zero-filled so it starts as an empty
    // string.
    char lastQuoted[kKeyLimit] = {};
    char key[kKeyLimit];
    for (;;)
    {
        reader.skipBlanks();
        if (reader.atEnd())
            break;
        if (reader.peek() == ';')
        {
            // The comment is consumed through its newline. A negative get() at end of input also
            // stops the loop.
            for (int c = reader.get(); c >= 0 && c != '\n'; c = reader.get())
            {
            }
            continue;
        }
        reader.readWord(key, sizeof key);
        reader.skipBlanks();
        // The '=' is optional: `Skin "x"` and `Skin = "x"` read alike.
        if (reader.accept('='))
            reader.skipBlanks();

        const bool skin = std::strcmp(key, "Skin") == 0;
        // In a skin file (guiIni false), "Background" matches neither branch, so a skin file
        // cannot change the background name.
        const bool backgroundKey = guiIni && std::strcmp(key, "Background") == 0;
        if (skin || backgroundKey)
        {
            reader.readQuotedString(lastQuoted, sizeof lastQuoted);
            const juce::String value = safetext::fromCString(lastQuoted, sizeof lastQuoted);
            if (skin)
                gSkinFileName = value;
            else
                gBackgroundFileName = value;
            continue;
        }
        for (const auto& colour : kColourKeys)
        {
            if (std::strcmp(key, colour.key) != 0)
                continue;
            int value = 0;
            if (reader.readInt(value))
            {
                int* target = colour.target == kTextColour ? textColour
                            : colour.target == kLitColour  ? litColour
                                                           : unlitColour;
                // Only the low 8 bits are kept: 300 becomes 44, and -1 becomes 255.
                target[colour.component] = value & 0xFF;
                if (guiIni)
                {
                    // The unmasked value is recorded, so "TextColorR = 300" is written back as
                    // 300. A repeated key updates its earlier slot rather than adding a second.
                    const int index = guiIniColourKeys.indexOf(colour.key);
                    if (index >= 0)
                        guiIniColourValues.set(index, value);
                    else
                    {
                        guiIniColourKeys.add(colour.key);
                        guiIniColourValues.add(value);
                    }
                }
            }
            // A matched key without an integer still ends the search, and nothing is stored.
            break;
        }
    }
}

// Returns true even when the path is refused or the file does not open, so a missing "Gui.ini" is
// no error. In that case the recorded colour keys from an earlier read are kept.
bool PluginEditor::readGuiIni(const juce::String& fileName)
{
    juce::File file;
    if (!makeDataPath(fileName, file))
        return true;
    SkinTextReader reader(file);
    if (!reader.isOpen())
        return true;
    // The lists are cleared only once the file is open, so writeGuiIni writes back just the colour
    // keys of this read.
    guiIniColourKeys.clear();
    guiIniColourValues.clear();
    parseKeyFile(reader, true);
    return true;
}

// Returns false for a refused path, or for a file that is missing, unreadable or write-protected.
// On success it parses with guiIni false, so only Skin and the colours can change. A "Skin" key
// inside the file replaces gSkinFileName, which resolveSkin then checks again.
bool PluginEditor::readSkinFile(const juce::String& fileName)
{
    juce::File file;
    if (!makeDataPath(fileName, file) || !canOpenForReadWrite(file))
        return false;
    SkinTextReader reader(file);
    if (!reader.isOpen())
        return false;
    parseKeyFile(reader, false);
    return true;
}

// Writes Skin, Background and every recorded colour key as CRLF lines, in the form parseKeyFile
// reads. Returns false when the path is refused or the write fails.
bool PluginEditor::writeGuiIni(const juce::String& fileName)
{
    juce::File file;
    if (!makeDataPath(fileName, file))
        return false;
    // a name that could not be read back is never written
    const juce::String skin = isUsableSkinName(gSkinFileName) ? gSkinFileName : juce::String(kDefaultSkinFileName);
    juce::String text;
    text << "Skin = \"" << skin << "\"\r\n";
    text << "Background = \"" << gBackgroundFileName << "\"\r\n";
    // the user's colours are kept
    for (int i = 0; i < guiIniColourKeys.size(); ++i)
        text << guiIniColourKeys[i] << " = " << guiIniColourValues[i] << "\r\n";
    // replaced whole through a temporary file of its own, never written through a link
    return filebytes::writeFile(file.getFullPathName().toStdString(),
                                std::string(text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

// Steps in order: seed gSkinFileName, read "Gui.ini", report the skin name to the processor, try
// the named skin file, fall back to the default, and then derive the skin type flags, gSkinName
// and gSkinFolder from the chosen file name.
void PluginEditor::resolveSkin()
{
    // "Gfx" is what remains when "Gui.ini" is missing or has no Skin key.
    gSkinFileName = "Gfx";
    readGuiIni("Gui.ini");
    // Called before gSkinName is recomputed at the end, so the processor receives the name from
    // the previous resolve, or the initial static value on the first call.
    processor.setLastSkinName(gSkinName);

    // The name from "Gui.ini" and the one a skin file's own "Skin" key puts in its place pass
    // the same check; a skin refused either way leaves the default skin, without the colours
    // its file set.
    bool resolved = false;
    if (isUsableSkinName(gSkinFileName))
    {
        // Snapshot of the three colour arrays. It lets a skin file be undone when its own Skin key
        // names an unusable file.
        int colours[3][4];
        std::memcpy(colours[0], textColour, sizeof textColour);
        std::memcpy(colours[1], litColour, sizeof litColour);
        std::memcpy(colours[2], unlitColour, sizeof unlitColour);
        if (readSkinFile(gSkinFileName))
        {
            // readSkinFile may have replaced gSkinFileName through the file's own Skin key.
            resolved = isUsableSkinName(gSkinFileName);
            if (!resolved)
            {
                std::memcpy(textColour, colours[0], sizeof textColour);
                std::memcpy(litColour, colours[1], sizeof litColour);
                std::memcpy(unlitColour, colours[2], sizeof unlitColour);
            }
        }
    }
    if (!resolved)
    {
        gSkinFileName = kDefaultSkinFileName;
        // The result is ignored: a missing default file leaves the colours and the default name as
        // they are. A usable name from the default file's own Skin key is kept.
        readSkinFile(gSkinFileName);
        if (!isUsableSkinName(gSkinFileName))
            gSkinFileName = kDefaultSkinFileName;
    }

    // The extension includes the dot and is compared case-sensitively, so "X.ZEL3SKIN" sets
    // neither flag. "a.b/c" gives ".b/c", which also sets neither.
    const int dot = gSkinFileName.lastIndexOfChar('.');
    const juce::String extension = dot >= 0 ? gSkinFileName.substring(dot) : juce::String();
    kSkinZel3 = extension == ".zel3skin";
    kSkinZel2 = extension == ".zel2skin" || extension == ".skn";

    // For example, "ZEL3-DevuvaZad-2.zel3skin" gives gSkinName "ZEL3-DevuvaZad-2", and gSkinFolder
    // becomes the data folder plus that name plus a separator.
    gSkinName = dot >= 0 ? gSkinFileName.substring(0, dot) : gSkinFileName;
    gSkinFolder = dataFolderPath() + gSkinName + juce::File::getSeparatorString();
}

// A refused path still reaches loadImage, with a default-constructed File, so the caller gets
// whatever loadImage returns for no file.
juce::Image* PluginEditor::loadSkinImage(const juce::String& relativePath)
{
    juce::File file;
    if (!makeDataPath(relativePath, file))
        return loadImage(juce::File());
    return loadImage(file);
}

// Reads the skin file as a stream of words. Each recognised token is followed by a quoted path and
// a ", x,y,w,h" rectangle. BACKGROUND sets the display's image and size, and a stored window size
// when none exists. Every other known token creates a control of its kind, which is named, placed,
// listened to and appended to bitmapControls.
void PluginEditor::buildZel2Panel()
{
    juce::File file;
    if (!makeDataPath(gSkinFileName, file))
        return;
    SkinTextReader reader(file);
    if (!reader.isOpen())
        return;

    // The scale applies only to tokens read after SKIN_SCALE; earlier tokens use 1.0.
    double skinScale = 1.0;
    char word[kTokenLimit];
    char path[kTokenLimit];
    // For example, ", 10,20,30" gives {10,20,30,0}. Without the leading comma, all four stay 0.
    auto readRectangle = [&reader](int (&r)[4])
    {
        // " , %d,%d,%d,%d": a failed field leaves it and the ones after at 0
        r[0] = r[1] = r[2] = r[3] = 0;
        reader.skipBlanks();
        if (!reader.accept(','))
            return;
        for (int i = 0; i < 4; ++i)
        {
            if (i > 0 && !reader.accept(','))
                return;
            if (!reader.readInt(r[i]))
                return;
        }
    };
    // The product is clamped to ±1e9 before conversion, and the conversion truncates. For example,
    // 100 at scale 2.5 gives 250, and 101 at 0.25 gives 25.
    auto scaled = [&skinScale](int v)
    {
        const double s = static_cast<double>(v) * skinScale;
        return static_cast<int>(juce::jlimit(-1.0e9, 1.0e9, s));
    };

    while (reader.readWord(word, sizeof word))
    {
        reader.skipBlanks();
        if (std::strcmp(word, "NAME") == 0)
        {
            // NAME's string goes into path and is dropped; each token clears path before its own
            // read.
            reader.readQuotedString(path, sizeof path);
            continue;
        }
        if (std::strcmp(word, "BLENDMODE") == 0)
        {
            int ignored = 0;
            reader.readInt(ignored);
            continue;
        }
        if (std::strcmp(word, "SKIN_SCALE") == 0)
        {
            double s = 1.0;
            // A non-numeric or non-finite value keeps the previous scale.
            if (reader.readDouble(s) && std::isfinite(s))
                skinScale = juce::jlimit(kMinSkinScale, kMaxSkinScale, s);
            continue;
        }

        const bool isBackground = std::strcmp(word, "BACKGROUND") == 0;
        const SkinTokenEntry* token = isBackground ? nullptr : findSkinToken(word);
        // For an unrecognised word only the word is consumed, so its path and rectangle are read
        // as later words.
        if (!isBackground && token == nullptr)
            continue;

        // A token with no quoted path ends with an empty relative path, which the control branch
        // turns into loadImage(juce::File()).
        path[0] = 0;
        reader.readQuotedString(path, sizeof path);
        int r[4];
        readRectangle(r);
        toBackslashPath(path);
        const juce::String relative = safetext::fromCString(path, sizeof path);

        if (isBackground)
        {
            juce::Image* image = loadSkinImage(relative);
            // the panel, and so the window, is never larger than kMaxWindowSide on either side
            const int width = juce::jlimit(0, PluginProcessor::kMaxWindowSide, scaled(r[2]));
            const int height = juce::jlimit(0, PluginProcessor::kMaxWindowSide, scaled(r[3]));
            if (zel2Display != nullptr)
            {
                zel2Display->setBackground(image);
                zel2Display->setBounds(0, 0, width, height);
            }
            // A size already stored in the processor is kept; only an unset (0 × 0) size takes the
            // background's.
            if (processor.uiWidth == 0 && processor.uiHeight == 0)
            {
                processor.uiWidth = width;
                processor.uiHeight = height;
            }
            continue;
        }

        juce::Image* image = relative.isEmpty() ? loadImage(juce::File()) : loadSkinImage(relative);
        const juce::String name = token->componentName;
        // The position may be negative, but width and height are floored at 0.
        const juce::Rectangle<int> bounds(scaled(r[0]), scaled(r[1]), std::max(0, scaled(r[2])), std::max(0, scaled(r[3])));
        juce::Slider* control = nullptr;
        switch (token->kind)
        {
            case kTokenKnob:
            {
                auto* knob = new CBitmapSlider(image, 64);
                knob->setRange(0.0, 1.0, 0.001);
                knob->setSliderStyle(juce::Slider::RotaryVerticalDrag);
                if (name == "tuningKnob")
                    knob->setDoubleClickReturnValue(true, 0.5, juce::ModifierKeys::altModifier);
                if (name == "DISTORTIONMODE")
                    knob->setSnap(5.0f);
                if (name == "tempoKnob")
                    knob->setRange(20.0, 300.0, 1.0);
                if (zel2Display != nullptr)
                    knob->addListener(zel2Display);
                control = knob;
                break;
            }
            case kTokenSwitch:
            {
                auto* flip = new CHorizontalSwitch(image);
                flip->setRange(0.0, 1.0, 1.0);
                flip->setSliderStyle(juce::Slider::LinearHorizontal);
                if (zel2Display != nullptr)
                    flip->addListener(zel2Display);
                control = flip;
                break;
            }
            case kTokenRocker:
            {
                auto* rocker = new CBitmapRocker(image);
                rocker->setSpringReturn(false);
                // The rocker reports to the editor through setListener, and also through the
                // addListener call below.
                rocker->setListener(this);
                control = rocker;
                break;
            }
            case kTokenIlluButton:
            {
                auto* button = new CIlluButton(image, 4);
                button->setRange(0.0, 2.0, 1.0);
                control = button;
                break;
            }
            case kTokenDigits:
            {
                auto* digits = new CScrollDigits(image);
                digits->setRange(0.0, 999.0, 1.0);
                digits->setDigitCount(3);
                digits->setScale(static_cast<float>(skinScale));
                digits->setSliderStyle(juce::Slider::RotaryVerticalDrag);
                // The token's own text, not the component name, picks the digit layout.
                const juce::String t = token->token;
                if (t == "STEPSDIGITS" || t == "STEPDISPLAY")
                {
                    digits->setDigitCount(2);
                    digits->setRange(0.0, 99.0, 0.25);
                }
                if (t == "PATTERNDIGITS")
                    digits->setRange(0.0, 127.0, static_cast<double>(0.1f));
                control = digits;
                break;
            }
            case kTokenLampButton:
            {
                auto* button = new CIlluButton(image, 2);
                button->setRange(0.0, 1.0, 1.0);
                control = button;
                break;
            }
            case kTokenToggle:
            {
                auto* toggle = new CBitmapButton(image, 2);
                toggle->setRange(0.0, 1.0, 1.0);
                control = toggle;
                break;
            }
            default:
                break;
        }
        if (control == nullptr)
            continue;
        control->setName(name);
        control->setBounds(bounds);
        control->addListener(this);
        // Every control except switches also gets its name as component ID.
        if (token->kind != kTokenSwitch)
            control->setComponentID(name);
        // The control is listed even when there is no zel2Display to show it.
        bitmapControls.add(control);
        if (zel2Display != nullptr)
            zel2Display->addAndMakeVisible(control);
    }
}
