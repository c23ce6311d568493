#include "HostileInputRig.h"

#include "CAdvancedRandomView.h"
#include "CPreferencesView.h"
#include "DefaultSkinInstaller.h"
#include "FixtureSkinPictures.h"
#include "MenuCommand.h"
#include "PluginEditor.h"
#include "RandomizerControl.h"
#include "SkinImageReader.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
// The framework's own step of its message loop: delivers one waiting message, or returns
// false at once when none waits.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace hostile
{
namespace
{
// The files that "Gui.ini" names for the key-file and token-file entries, each with a picture
// folder of its name beside it, as skins come: the window takes its background and overlay
// from there whatever the skin's kind.
const char* const kKeyFileName = "Keys.zel3skin";
const char* const kTokenFileName = "Tokens.skn";

void writePng(const juce::File& file, const juce::Image& image)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
}

// A strip of `frames` frames of w x h pixels, each frame a colour of its own.
juce::Image strip(int w, int h, int frames, juce::uint8 tint)
{
    juce::Image image(juce::Image::ARGB, w, h * frames, true);
    for (int k = 0; k < frames; ++k)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixelAt(x, k * h + y, juce::Colour(tint, static_cast<juce::uint8>(k * 4), static_cast<juce::uint8>(255 - k * 4), static_cast<juce::uint8>(255)));
    return image;
}

int framesOf(const juce::String& fileName)
{
    for (const auto& row : kPanelControls)
        if (fileName == row.image)
            return row.frames;
    return 1;
}

// Small pictures under the names of a ZEL3 skin's image folder: the panel is built and laid out
// as with the real pictures, at a fraction of the decoding cost.
void writeSkinStandIns(const juce::File& imageFolder)
{
    for (const auto& name : DefaultSkinInstaller::imageFileNames())
    {
        const juce::File file = imageFolder.getChildFile(name);
        if (name == "background.png" || name == "overlay.png")
            writePng(file, strip(16, 6, 1, 40));
        else if (name == "Switchboard_Back_x4.png")
            writePng(file, strip(12, 3, 1, 60));
        else if (name == "ZEL3-Logo-White.png")
            writePng(file, strip(6, 2, 1, 200));
        else
            writePng(file, strip(4, 2, framesOf(name), 120));
    }
}

// The pictures that the ZEL2 fixture skin names, at half their size.
void writeFixtureStandIns(const juce::File& folder)
{
    int tint = 0;
    for (const auto& picture : kFixtureSkinPictures)
        writePng(folder.getChildFile(picture.name),
                 strip(picture.w / 2, picture.h / 2, picture.frames, static_cast<juce::uint8>(tint += 10)));
}

bool fits(int w, int h)
{
    return w >= 0 && h >= 0 && w <= HostileInputRig::kMaxWindowSide && h <= HostileInputRig::kMaxWindowSide;
}
}

Outcome HostileInputRig::readPicture(const void* data, size_t size)
{
    Outcome outcome;
    const juce::Image image = SkinImageReader::read(data, size);
    outcome.imageValid = image.isValid();
    if (outcome.imageValid)
    {
        outcome.imageWidth = image.getWidth();
        outcome.imageHeight = image.getHeight();
    }
    return outcome;
}

namespace
{
// The value of the first line `Skin = "..."` of a written "Gui.ini"; false without one.
bool writtenSkinName(const juce::MemoryBlock& guiIni, juce::String& name)
{
    const juce::String text = juce::String::fromUTF8(static_cast<const char*>(guiIni.getData()), static_cast<int>(guiIni.getSize()));
    const juce::String head = "Skin = \"";
    if (!text.startsWith(head))
        return false;
    const int end = text.indexOfChar(head.length(), '"');
    if (end < 0)
        return false;
    name = text.substring(head.length(), end);
    return true;
}
}

const char* prefixOf(Entry entry)
{
    switch (entry)
    {
        case Entry::GuiIni: return "gui_ini";
        case Entry::SkinKeyFile: return "skin_keyfile";
        case Entry::SkinTokens: return "skin_tokens";
        case Entry::SkinImage: return "skin_image";
        case Entry::PluginState: return "plugin_state";
    }
    return "";
}

bool isStrictUtf8(const void* data, size_t size)
{
    const auto* p = static_cast<const juce::uint8*>(data);
    size_t i = 0;
    while (i < size)
    {
        const juce::uint8 c = p[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        int extra = 0;
        juce::uint32 code = 0;
        juce::uint32 lowest = 0;
        if (c >= 0xC2 && c <= 0xDF)
        {
            extra = 1;
            code = c & 0x1Fu;
            lowest = 0x80;
        }
        else if (c >= 0xE0 && c <= 0xEF)
        {
            extra = 2;
            code = c & 0x0Fu;
            lowest = 0x800;
        }
        else if (c >= 0xF0 && c <= 0xF4)
        {
            extra = 3;
            code = c & 0x07u;
            lowest = 0x10000;
        }
        else
            return false;   // a continuation byte out of place, C0, C1 or F5 and above
        if (size - i <= static_cast<size_t>(extra))
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            const juce::uint8 next = p[i + static_cast<size_t>(k)];
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

juce::String problemWith(Entry entry, const Outcome& outcome, const juce::File& dataFolder)
{
    if (entry == Entry::SkinImage)
    {
        if (!outcome.imageValid)
            return {};
        const juce::int64 pixels = static_cast<juce::int64>(outcome.imageWidth) * outcome.imageHeight;
        if (outcome.imageWidth <= 0 || outcome.imageHeight <= 0 || outcome.imageWidth > SkinImageReader::kMaxSide
            || outcome.imageHeight > SkinImageReader::kMaxSide || pixels > SkinImageReader::kMaxPixels)
            return "a picture of " + juce::String(outcome.imageWidth) + " x " + juce::String(outcome.imageHeight)
                   + " pixels passed the reader's limits";
        return {};
    }

    if (!outcome.windowOpened)
        return "no window opened";
    if (!fits(outcome.width, outcome.height))
        return "the window opened at " + juce::String(outcome.width) + " x " + juce::String(outcome.height);
    if (!fits(outcome.resizedWidth, outcome.resizedHeight))
        return "the window was resized to " + juce::String(outcome.resizedWidth) + " x "
               + juce::String(outcome.resizedHeight);

    if (outcome.guiIniWritten)
    {
        if (!isStrictUtf8(outcome.guiIni.getData(), outcome.guiIni.getSize()))
            return "the written \"Gui.ini\" is not UTF-8";
        juce::String name;
        if (!writtenSkinName(outcome.guiIni, name))
            return "the written \"Gui.ini\" does not begin with its Skin line";
        if (name.isNotEmpty())
        {
            juce::StringArray parts;
            parts.addTokens(name, "/\\", {});
            const juce::String full = dataFolder.getFullPathName() + "/" + name;
            if (name.startsWithChar('/') || name.startsWithChar('\\') || name.startsWithChar('~')
                || juce::File::isAbsolutePath(name) || parts.contains(".."))
                return "the written skin name leaves the data folder: " + name;
            if (full.getNumBytesAsUTF8() >= 256)
                return "the written skin name is too long for a path: " + juce::String(static_cast<int>(full.getNumBytesAsUTF8())) + " bytes";
        }
    }
    return {};
}

void deliverPendingMessages()
{
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

juce::String HostileInputRig::guiIniNaming(const juce::String& skinFileName)
{
    return "Skin = \"" + skinFileName + "\"\r\nBackground = \"\"\r\n";
}

HostileInputRig::HostileInputRig(const juce::File& dataFolder, const juce::File& fixtureTokenFile) : folder(dataFolder)
{
    folder.createDirectory();
    writeSkinStandIns(folder.getChildFile(DefaultSkinInstaller::kSkinName));
    writeSkinStandIns(folder.getChildFile("Keys"));
    writeSkinStandIns(folder.getChildFile("Tokens"));
    fixtureTokenFile.copyFileTo(folder.getChildFile("Fixture.skn"));
    writeFixtureStandIns(folder.getChildFile("fixture"));

    proc = newProcessor();
}

std::unique_ptr<PluginProcessor> HostileInputRig::newProcessor()
{
    auto p = std::make_unique<PluginProcessor>();
    p->setRateAndBufferSizeDetails(44100.0, 512);
    p->prepareToPlay(44100.0, 512);
    return p;
}

HostileInputRig::~HostileInputRig()
{
    proc.reset();
    deliverPendingMessages();
}

Outcome HostileInputRig::run(Entry entry, const void* data, size_t size)
{
    if (entry == Entry::SkinImage)
        return readPicture(data, size);

    // a fresh process: the skin statics at their start values
    gSkinFileName = DefaultSkinInstaller::kSkinFileName;
    gSkinName = DefaultSkinInstaller::kSkinName;
    gSkinFolder = {};
    gBackgroundFileName = {};

    // The window changes nothing of the processor but its stored size (and the last skin
    // name), so those are set back for each file. A state gets a new processor: a restore
    // leaves whatever the block does not hold as it was.
    std::unique_ptr<PluginProcessor> ownProcessor;
    PluginProcessor* p = proc.get();
    if (entry == Entry::PluginState)
    {
        ownProcessor = newProcessor();
        p = ownProcessor.get();
    }
    // A ZEL2 token file opens first at its background's size; the others at a small size
    // within the panel's limits, which keeps each run short.
    p->uiWidth = entry == Entry::SkinTokens ? 0 : kStoredWidth;
    p->uiHeight = entry == Entry::SkinTokens ? 0 : kStoredHeight;
    p->LastSkinName = {};

    const juce::File guiIni = folder.getChildFile("Gui.ini");
    folder.getChildFile(kKeyFileName).deleteFile();
    folder.getChildFile(kTokenFileName).deleteFile();
    switch (entry)
    {
        case Entry::GuiIni:
            guiIni.replaceWithData(data, size);
            break;
        case Entry::SkinKeyFile:
            folder.getChildFile(kKeyFileName).replaceWithData(data, size);
            guiIni.replaceWithText(guiIniNaming(kKeyFileName));
            break;
        case Entry::SkinTokens:
            folder.getChildFile(kTokenFileName).replaceWithData(data, size);
            guiIni.replaceWithText(guiIniNaming(kTokenFileName));
            break;
        case Entry::PluginState:
            guiIni.replaceWithText(DefaultSkinInstaller::defaultGuiIniText());
            p->setStateInformation(data, static_cast<int>(juce::jmin(size, static_cast<size_t>(0x7FFFFFFF))));
            break;
        case Entry::SkinImage:
            break;
    }

    Outcome outcome;
    openAndClose(*p, outcome);
    if (entry == Entry::PluginState)
    {
        // what was read is written again
        juce::MemoryBlock written;
        p->getStateInformation(written);
    }
    ownProcessor.reset();
    deliverPendingMessages();
    return outcome;
}

void HostileInputRig::openAndClose(PluginProcessor& p, Outcome& outcome)
{
    const juce::File guiIni = folder.getChildFile("Gui.ini");
    std::unique_ptr<juce::AudioProcessorEditor> editor(p.createEditor());
    auto* window = dynamic_cast<PluginEditor*>(editor.get());
    // whatever "Gui.ini" holds after the close was written by the closing window
    guiIni.deleteFile();
    outcome.windowOpened = window != nullptr;
    if (window != nullptr)
    {
        outcome.zel2 = window->isZel2Skin();
        outcome.zel3 = window->isZel3Skin();
        outcome.width = window->getWidth();
        outcome.height = window->getHeight();
        if (fits(outcome.width, outcome.height))
        {
            // The user drags the corner: a panel of fixed limits (ZEL3) inwards to half its size,
            // any other outwards to twice its size, as far as the window's limits let it go.
            const bool inwards = outcome.zel3;
            const int w = inwards ? outcome.width / 2 : 2 * outcome.width;
            const int h = inwards ? outcome.height / 2 : 2 * outcome.height;
            window->getConstrainer().setBoundsForComponent(window, window->getBounds().withSize(w, h), false, false,
                                                           true, true);
            outcome.resizedWidth = window->getWidth();
            outcome.resizedHeight = window->getHeight();
            if (fits(outcome.resizedWidth, outcome.resizedHeight))
            {
                window->timerCallback();
                // drawn at a quarter of its size: every control draws its picture as on screen,
                // at a sixteenth of the pixels
                if (outcome.resizedWidth > 0 && outcome.resizedHeight > 0)
                    window->createComponentSnapshot(window->getLocalBounds(), true, 0.25f);
            }
        }
        flipEverySettingTwice(*window);
    }
    editor.reset();
    outcome.guiIniWritten = guiIni.existsAsFile();
    if (outcome.guiIniWritten)
        guiIni.loadFileAsData(outcome.guiIni);
}

void HostileInputRig::flipEverySettingTwice(PluginEditor& window)
{
    // the setup page's seven check boxes (ids 100 to 106)
    if (auto* setup = window.getSetupView())
        for (int id = 100; id <= 106; ++id)
            for (int press = 0; press < 2; ++press)
                setup->controlClicked(id);
    for (int id : { kMenuVcaClicks, kMenuVcaNoise, kMenuDefectSlide, kMenuDefectAccent, kMenuVcoVibrato, kMenuVcoPhaseReset })
        for (int press = 0; press < 2; ++press)
            window.handleMenuCommand(id);
    if (auto* randomizer = window.getRandomizerView())
        for (int press = 0; press < 2; ++press)
            randomizer->controlClicked(kRandomizerApply);
}
}
