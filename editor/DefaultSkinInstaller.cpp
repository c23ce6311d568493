/*
 * Installs the built-in skin into a data folder from data compiled into the program. install
 * prepares the data, pattern and image folders, then writes the skin file, each image and Gui.ini
 * unless something already has that name. It carries on past failures and reports the first
 * problem and how many more followed it. getCarriedFile maps names drawn alike to their one stored
 * copy, and both install and loadDefaultImage read through it.
 */
#include "DefaultSkinInstaller.h"

#include "DefaultSkinData.h"
#include "FileBytes.h"
#include "RegularFile.h"
#include "SkinImageReader.h"
#include "defaultskin/DefaultSkinLayout.h"

#include <cstring>

namespace
{
// The first thing that went wrong, and how many things did.
struct Problems
{
    juce::String first;
    int count = 0;

    void add (const juce::String& what)
    {
        // Only the first message is kept; each later one only raises the count that finish
        // reports.
        if (count++ == 0)
            first = what;
    }
};

juce::String systemError (int error)
{
    return juce::String (std::strerror (error));
}

// Writes the file only when nothing has its name: an existing target (file, folder or link,
// also one that appears while we write) is left alone and counts as installed. The bytes go to a
// temporary file of this call's own that becomes the target only once all of them are on the
// disk, so the target either appears whole or not at all.
bool writeIfMissing (const juce::File& target, const void* data, size_t size, Problems& problems)
{
    int error = 0;

    // Any outcome other than failed counts as success, including a target that already existed.
    if (filebytes::writeNewFile (target.getFullPathName().toStdString(), data, size, error) != filebytes::NewFile::failed)
        return true;

    problems.add ("could not write " + target.getFileName() + " (" + systemError (error) + ")");
    return false;
}

bool folderReady (const juce::File& folder, Problems& problems)
{
    if (folder.isDirectory())
        return true;

    const juce::Result made = folder.createDirectory();

    // The folder is checked again after it is created: if the path is still no folder although the
    // result reports success, the message says "not a folder".
    if (made.wasOk() && folder.isDirectory())
        return true;

    problems.add ("could not make the folder " + folder.getFileName() + " ("
                  + (made.failed() ? made.getErrorMessage() : juce::String ("not a folder")) + ")");
    return false;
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

    // There is no break, so when a name matches more than one entry, the last match decides.
    for (const auto& same : DefaultSkinLayout::kSameStrips)
        if (fileName == same.file)
            carried = same.sameAs;

    for (int i = 0; i < DefaultSkinData::namedResourceListSize; ++i)
    {
        if (carried != DefaultSkinData::originalFilenames[i])
            continue;

        int bytes = 0;

        // A listed name whose resource yields no data is passed over, and the search goes on.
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

    // Only PNG names are decoded; any other name, or a name the program does not carry, gives an
    // empty image.
    if (! fileName.endsWithIgnoreCase (".png") || ! getCarriedFile (fileName, data, size))
        return {};

    return SkinImageReader::read (data, (size_t) size);
}

bool DefaultSkinInstaller::install (const juce::File& dataFolder, juce::String* problem)
{
    Problems problems;

    auto finish = [&problems, problem] (bool ok)
    {
        if (problem != nullptr)
            *problem = ok ? juce::String()
                          : problems.first + (problems.count > 1 ? " (+" + juce::String (problems.count - 1) + " more)"
                                                                 : juce::String());
        return ok;
    };

    if (dataFolder == juce::File())
    {
        problems.add ("there is no data folder");
        return finish (false);
    }

    // Apart from an empty path, this is the only failure that ends install early; every later step
    // runs even after one of them fails.
    if (! folderReady (dataFolder, problems))
        return finish (false);

    bool ok = folderReady (dataFolder.getChildFile ("Patterns"), problems);
    // ok is placed last in each && so that the call still runs after an earlier step has failed.
    ok = folderReady (dataFolder.getChildFile ("Audio Patterns"), problems) && ok;

    auto carried = [&problems] (const juce::String& name, const juce::File& target)
    {
        const void* data = nullptr;
        int size = 0;

        if (getCarriedFile (name, data, size))
            return writeIfMissing (target, data, (size_t) size, problems);

        problems.add ("the program carries no " + name);
        return false;
    };

    ok = carried (kSkinFileName, dataFolder.getChildFile (kSkinFileName)) && ok;

    const juce::File imageFolder = dataFolder.getChildFile (kSkinName);

    if (folderReady (imageFolder, problems))
    {
        for (const auto& name : imageFileNames())
            ok = carried (name, imageFolder.getChildFile (name)) && ok;
    }
    else
    {
        // No image can be written without its folder, so the images are skipped and only the
        // folder's problem is counted.
        ok = false;
    }

    const juce::String guiIni = defaultGuiIniText();
    ok = writeIfMissing (dataFolder.getChildFile ("Gui.ini"), guiIni.toRawUTF8(), guiIni.getNumBytesAsUTF8(), problems) && ok;
    return finish (ok);
}

bool DefaultSkinInstaller::hasWholeImageFolder (const juce::File& dataFolder)
{
    if (dataFolder == juce::File())
        return false;

    const juce::File imageFolder = dataFolder.getChildFile (kSkinName);

    // Returns false at the first image name for which the isRegular check does not hold.
    for (const auto& name : imageFileNames())
        if (! regularfile::isRegular (imageFolder.getChildFile (name)))
            return false;

    return true;
}
