#include "DefaultSkinInstaller.h"

#include "DefaultSkinData.h"
#include "SkinImageReader.h"
#include "defaultskin/DefaultSkinLayout.h"

namespace
{
// Writes the bytes to a temporary file beside the target and renames it, so the target
// either appears whole or not at all. An existing target (file or folder) is left alone.
bool writeIfMissing (const juce::File& target, const void* data, size_t size)
{
    if (target.exists())
        return true;

    juce::TemporaryFile temp (target);

    {
        juce::FileOutputStream out (temp.getFile());

        if (! out.openedOk() || ! out.write (data, size))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    // another start may have written it meanwhile: keep that one
    if (target.exists())
        return true;

    return temp.overwriteTargetFileWithTemporary();
}

bool folderReady (const juce::File& folder)
{
    return folder.isDirectory() || folder.createDirectory().wasOk();
}
} // namespace

juce::String DefaultSkinInstaller::defaultGuiIniText()
{
    return juce::String ("Skin = \"") + kSkinFileName + "\"\r\nBackground = \"\"\r\n";
}

juce::StringArray DefaultSkinInstaller::imageFileNames()
{
    return { "background.png", "overlay.png",
             "switch01d.png", "kb01d.png", "kb02d.png", "kb03d.png", "kb04d.png", "kb05d.png", "kb06d.png",
             "kb07d.png", "kb08d.png", "selector01c.png", "sticker.png", "skb01.png", "skb02.png", "skb03.png",
             "Switchboard_Back_x4.png", "ZEL3-Logo-White.png" };
}

bool DefaultSkinInstaller::getCarriedFile (const juce::String& fileName, const void*& data, int& size)
{
    // strips drawn alike are carried once, under the first name
    juce::String carried = fileName;

    for (const auto& same : DefaultSkinLayout::kSameStrips)
        if (fileName == same.file)
            carried = same.sameAs;

    for (int i = 0; i < DefaultSkinData::namedResourceListSize; ++i)
    {
        if (carried != DefaultSkinData::originalFilenames[i])
            continue;

        int bytes = 0;

        if (const char* resource = DefaultSkinData::getNamedResource (DefaultSkinData::namedResourceList[i], bytes))
        {
            data = resource;
            size = bytes;
            return true;
        }
    }

    return false;
}

juce::Image DefaultSkinInstaller::loadDefaultImage (const juce::String& fileName)
{
    const void* data = nullptr;
    int size = 0;

    if (! fileName.endsWithIgnoreCase (".png") || ! getCarriedFile (fileName, data, size))
        return {};

    return SkinImageReader::read (data, (size_t) size);
}

bool DefaultSkinInstaller::install (const juce::File& dataFolder)
{
    if (dataFolder == juce::File() || ! folderReady (dataFolder))
        return false;

    bool ok = folderReady (dataFolder.getChildFile ("Patterns"));
    ok = folderReady (dataFolder.getChildFile ("Audio Patterns")) && ok;

    const void* data = nullptr;
    int size = 0;

    if (getCarriedFile (kSkinFileName, data, size))
        ok = writeIfMissing (dataFolder.getChildFile (kSkinFileName), data, (size_t) size) && ok;
    else
        ok = false;

    const juce::File imageFolder = dataFolder.getChildFile (kSkinName);

    if (folderReady (imageFolder))
    {
        for (const auto& name : imageFileNames())
        {
            if (getCarriedFile (name, data, size))
                ok = writeIfMissing (imageFolder.getChildFile (name), data, (size_t) size) && ok;
            else
                ok = false;
        }
    }
    else
    {
        ok = false;
    }

    const juce::String guiIni = defaultGuiIniText();
    ok = writeIfMissing (dataFolder.getChildFile ("Gui.ini"), guiIni.toRawUTF8(), guiIni.getNumBytesAsUTF8()) && ok;
    return ok;
}
