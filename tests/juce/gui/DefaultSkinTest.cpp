// The default skin carried by the plug-in and its installation into the data folder.
#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <climits>
#include <cmath>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "DefaultSkinInstaller.h"
#include "ScriptedWrites.h"

namespace
{
// A fresh folder for one test, removed afterwards.
struct ScratchFolder
{
    ScratchFolder() : root (juce::File::createTempFile ("zel3x-skin-test")) { root.createDirectory(); }
    ~ScratchFolder() { root.deleteRecursively(); }
    juce::File root;
};

juce::MemoryBlock carried (const juce::String& fileName)
{
    const void* data = nullptr;
    int size = 0;

    if (! DefaultSkinInstaller::getCarriedFile (fileName, data, size))
        return {};

    return juce::MemoryBlock (data, (size_t) size);
}

juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

const char* const kGuiIni = "Skin = \"ZEL3-DevuvaZad-2.zel3skin\"\r\nBackground = \"\"\r\n";

// Every file of the skin with its size and the number of frames stacked in it. The panel
// gives a strip's control (width / 2) x (height / frames / 2) units on the 754-unit panel.
struct SkinFileCase
{
    const char* file;
    int width, height, frames;
    float x, y;   // place on the panel (-1 for pictures that are no panel control)
};

const SkinFileCase kSkinFiles[] = {
    { "background.png",          3016, 1104,  1,    -1,   -1 },   // 754 x 276 at 4 px per unit
    { "overlay.png",             3016, 1104,  1,    -1,   -1 },
    { "switch01d.png",             88,   88,  2,   175,    8 },   // 44 x 22 units
    { "kb01d.png",                 80,  400,  5,   113.5, 58 },   // 40 x 40
    { "kb02d.png",                100, 6300, 63,   200,   61 },   // 50 x 50
    { "kb03d.png",                100, 6300, 63,   262.75, 61 },
    { "kb04d.png",                100, 6300, 63,   325,   61 },
    { "kb05d.png",                100, 6300, 63,   387,   61 },
    { "kb06d.png",                100, 6300, 63,   449,   61 },
    { "kb07d.png",                100, 6300, 63,   511,   61 },
    { "kb08d.png",                104, 6552, 63,   596,   57 },   // 52 x 52
    { "selector01c.png",           40,  168,  3,   515,    8 },   // 20 x 28
    { "sticker.png",              184,   48,  1,   649,   47 },   // 92 x 24, drawn at 0.75
    { "skb01.png",                 60, 3780, 63,   586,    3 },   // 30 x 30
    { "skb02.png",                 60, 3780, 63,   621.5,  3 },
    { "skb03.png",                 60, 3780, 63,   657.3,  3 },
    { "Switchboard_Back_x4.png", 2488,  532,  1,    -1,   -1 },   // 622 x 133 at 4 px per unit
    { "ZEL3-Logo-White.png",      512,  240,  1,    -1,   -1 },
};

// The control's rectangle at a window width of 754 (one pixel per unit): left and top rounded
// down, right and bottom rounded up.
juce::Rectangle<int> controlBounds (const SkinFileCase& c)
{
    const int left = (int) std::floor (c.x), top = (int) std::floor (c.y);
    const int right = (int) std::ceil (c.x + (float) c.width / 2.0f);
    const int bottom = (int) std::ceil (c.y + (float) c.height / (2.0f * (float) c.frames));
    return { left, top, right - left, bottom - top };
}
} // namespace

TEST (DefaultSkin, EveryFileOfThePanelIsCarriedWithItsSizeAndFrames)
{
    for (const auto& c : kSkinFiles)
    {
        SCOPED_TRACE (c.file);
        const juce::Image image = DefaultSkinInstaller::loadDefaultImage (c.file);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);
        EXPECT_EQ (image.getHeight() % c.frames, 0) << "frame height must be whole";
    }

    EXPECT_EQ (DefaultSkinInstaller::imageFileNames().size(), (int) std::size (kSkinFiles));

    for (const auto& name : DefaultSkinInstaller::imageFileNames())
        EXPECT_FALSE (carried (name).isEmpty()) << name;
}

TEST (DefaultSkin, ThePanelControlsAndFixedAreasDoNotOverlap)
{
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> areas;

    for (const auto& c : kSkinFiles)
        if (c.x >= 0)
            areas.push_back ({ c.file, controlBounds (c) });

    areas.push_back ({ "status display", { 244, 6, 216, 25 } });
    areas.push_back ({ "pattern digits", { 460, 6, 51, 25 } });
    areas.push_back ({ "MIDI lamp", { 567, 15, 8, 8 } });   // (567.4, 15.5, 7, 7) rounded outwards
    areas.push_back ({ "views", { 66, 130, 622, 137 } });
    areas.push_back ({ "about area", { 20, 55, 85, 44 } });  // 20..104 x 55..98 inclusive

    for (size_t i = 0; i < areas.size(); ++i)
    {
        EXPECT_TRUE (juce::Rectangle<int> (0, 0, 754, 276).contains (areas[i].second)) << areas[i].first;

        for (size_t j = i + 1; j < areas.size(); ++j)
            EXPECT_FALSE (areas[i].second.intersects (areas[j].second)) << areas[i].first << " and " << areas[j].first;
    }

    // the rocker keeps clear of the MIDI lamp's own bounds before the first layout (559, 7, 16, 16)
    EXPECT_LE (controlBounds (kSkinFiles[11]).getRight(), 559);
    // the knob row: 50 x 50 units
    EXPECT_EQ (controlBounds (kSkinFiles[5]), juce::Rectangle<int> (262, 61, 51, 50));
}

TEST (DefaultSkin, KnobFramesShowThePointerWhereTheValuePutsIt)
{
    // 100 x 100 pixel frames; the pointer runs from 7 o'clock (value 0) through 12 o'clock to
    // 5 o'clock (value 1). Sampled on the cap, 16 px from the centre.
    const juce::Image strip = DefaultSkinInstaller::loadDefaultImage ("kb03d.png");
    ASSERT_TRUE (strip.isValid());

    auto pointerPixel = [] (int frame, float degrees)
    {
        const float a = degrees * 3.14159265f / 180.0f;
        return juce::Point<int> ((int) std::lround (50.0f + 16.0f * std::sin (a)),
                                 frame * 100 + (int) std::lround (50.0f - 16.0f * std::cos (a)));
    };

    struct Case { int frame; float degrees; };
    const Case cases[] = { { 0, -150.0f }, { 31, -150.0f + 300.0f * 31.0f / 62.0f }, { 62, 150.0f } };

    for (const auto& shown : cases)
    {
        for (const auto& probe : cases)
        {
            const auto p = pointerPixel (shown.frame, probe.degrees);
            const float brightness = strip.getPixelAt (p.x, p.y).getPerceivedBrightness();

            if (probe.frame == shown.frame)
                EXPECT_GT (brightness, 0.75f) << "pointer of frame " << shown.frame;
            else
                EXPECT_LT (brightness, 0.4f) << "frame " << shown.frame << " at the pointer of frame " << probe.frame;
        }
    }
}

TEST (DefaultSkin, ViewSelectorFramesPointAtTheirFivePositions)
{
    // 80 x 80 pixel frames; frame k points at -45 + 45 k degrees (clockwise from 12 o'clock).
    const juce::Image strip = DefaultSkinInstaller::loadDefaultImage ("kb01d.png");
    ASSERT_TRUE (strip.isValid());

    for (int k = 0; k < 5; ++k)
    {
        for (int probe = 0; probe < 5; ++probe)
        {
            const float a = (-45.0f + 45.0f * (float) probe) * 3.14159265f / 180.0f;
            const int x = (int) std::lround (40.0f + 24.0f * std::sin (a));
            const int y = k * 80 + (int) std::lround (40.0f - 24.0f * std::cos (a));
            const float brightness = strip.getPixelAt (x, y).getPerceivedBrightness();

            if (probe == k)
                EXPECT_GT (brightness, 0.75f) << "frame " << k;
            else
                EXPECT_LT (brightness, 0.4f) << "frame " << k << " towards position " << probe;
        }
    }
}

TEST (DefaultSkin, KeyFileGivesTheColoursWithCrLfLines)
{
    const juce::MemoryBlock block = carried (DefaultSkinInstaller::kSkinFileName);
    ASSERT_FALSE (block.isEmpty());
    const juce::String text = block.toString();
    EXPECT_TRUE (text.endsWith ("\r\n"));
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));

    const char* expected[] = { "TextColorR = 255", "TextColorG = 255", "TextColorB = 0", "TextColorA = 255",
                               "LitColorR = 255", "LitColorG = 255", "LitColorB = 255", "LitColorA = 255",
                               "UnlitColorR = 140", "UnlitColorG = 140", "UnlitColorB = 140", "UnlitColorA = 255" };

    for (const char* line : expected)
        EXPECT_TRUE (text.contains (juce::String ("\r\n") + line + "\r\n")) << line;
}

TEST (DefaultSkin, UnknownNamesGiveNoImage)
{
    EXPECT_FALSE (DefaultSkinInstaller::loadDefaultImage ("kb09d.png").isValid());
    EXPECT_FALSE (DefaultSkinInstaller::loadDefaultImage (DefaultSkinInstaller::kSkinFileName).isValid());
    EXPECT_FALSE (DefaultSkinInstaller::loadDefaultImage ({}).isValid());
}

TEST (DefaultSkinInstaller, WritesTheWholeSkinIntoAnEmptyFolder)
{
    ScratchFolder scratch;
    const juce::File data = scratch.root.getChildFile ("Quarnix/ZEL3x");

    ASSERT_TRUE (DefaultSkinInstaller::install (data));

    EXPECT_TRUE (data.getChildFile ("Patterns").isDirectory());
    EXPECT_TRUE (data.getChildFile ("Audio Patterns").isDirectory());
    EXPECT_EQ (data.getChildFile ("Gui.ini").loadFileAsString(), juce::String (kGuiIni));
    EXPECT_EQ (contentOf (data.getChildFile ("ZEL3-DevuvaZad-2.zel3skin")), carried ("ZEL3-DevuvaZad-2.zel3skin"));

    const juce::File images = data.getChildFile ("ZEL3-DevuvaZad-2");

    for (const auto& c : kSkinFiles)
    {
        SCOPED_TRACE (c.file);
        EXPECT_EQ (contentOf (images.getChildFile (c.file)), carried (c.file));
    }

    // nothing else: no temporary files left behind
    EXPECT_EQ (images.getNumberOfChildFiles (juce::File::findFilesAndDirectories), (int) std::size (kSkinFiles));
    EXPECT_EQ (data.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 5);
}

TEST (DefaultSkinInstaller, WritesOnlyWhatIsMissing)
{
    ScratchFolder scratch;
    const juce::File data = scratch.root.getChildFile ("data");
    const juce::File images = data.getChildFile ("ZEL3-DevuvaZad-2");
    ASSERT_TRUE (images.createDirectory().wasOk());

    const juce::String ownGuiIni ("Skin = \"Mine.zel3skin\"\nBackground = \"\"\nTextColorR = 10\n");
    const juce::String ownBackground ("not the carried picture");
    ASSERT_TRUE (data.getChildFile ("Gui.ini").replaceWithText (ownGuiIni, false, false, nullptr));
    ASSERT_TRUE (images.getChildFile ("background.png").replaceWithText (ownBackground, false, false, nullptr));

    ASSERT_TRUE (DefaultSkinInstaller::install (data));

    EXPECT_EQ (data.getChildFile ("Gui.ini").loadFileAsString(), ownGuiIni);
    EXPECT_EQ (images.getChildFile ("background.png").loadFileAsString(), ownBackground);
    EXPECT_EQ (contentOf (images.getChildFile ("overlay.png")), carried ("overlay.png"));
    EXPECT_EQ (contentOf (images.getChildFile ("kb03d.png")), carried ("kb03d.png"));
    EXPECT_EQ (contentOf (data.getChildFile ("ZEL3-DevuvaZad-2.zel3skin")), carried ("ZEL3-DevuvaZad-2.zel3skin"));
    EXPECT_TRUE (data.getChildFile ("Patterns").isDirectory());
}

TEST (DefaultSkinInstaller, ReportsAFolderThatCannotBeMade)
{
    ScratchFolder scratch;
    const juce::File blocker = scratch.root.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("a plain file", false, false, nullptr));

    EXPECT_FALSE (DefaultSkinInstaller::install (blocker.getChildFile ("data")));
    EXPECT_TRUE (blocker.existsAsFile());
    EXPECT_EQ (blocker.loadFileAsString(), juce::String ("a plain file"));
    EXPECT_FALSE (DefaultSkinInstaller::install (juce::File()));
}

TEST (DefaultSkinInstaller, ReportsASkinFolderInTheWayAndStillWritesTheRest)
{
    ScratchFolder scratch;
    const juce::File data = scratch.root.getChildFile ("data");
    ASSERT_TRUE (data.createDirectory().wasOk());
    const juce::File inTheWay = data.getChildFile ("ZEL3-DevuvaZad-2");
    ASSERT_TRUE (inTheWay.replaceWithText ("a file where the image folder belongs", false, false, nullptr));

    juce::String problem;
    EXPECT_FALSE (DefaultSkinInstaller::install (data, &problem));
    // mkdir gives EEXIST; the eighteen pictures are not counted, their folder is missing
    EXPECT_EQ (problem, "could not make the folder ZEL3-DevuvaZad-2 (File exists)");
    EXPECT_EQ (inTheWay.loadFileAsString(), juce::String ("a file where the image folder belongs"));
    EXPECT_EQ (data.getChildFile ("Gui.ini").loadFileAsString(), juce::String (kGuiIni));
    EXPECT_FALSE (DefaultSkinInstaller::hasWholeImageFolder (data));
}

TEST (DefaultSkinInstaller, AFullDiskLeavesNoPartOfAPictureAndTheNextRunWritesTheRest)
{
    // The disk runs full while each of the last eight pictures is written: 512 bytes of it
    // reach its temporary file, then every write fails with ENOSPC. Ten of the eighteen
    // pictures get written, the others not at all.
    ScratchFolder scratch;
    const juce::File data = scratch.root.getChildFile ("data");
    const juce::File images = data.getChildFile ("ZEL3-DevuvaZad-2");
    ASSERT_TRUE (images.createDirectory().wasOk());
    const juce::StringArray names = DefaultSkinInstaller::imageFileNames();
    ASSERT_EQ (names.size(), 18);

    scriptedwrites::Script script;

    for (int i = 10; i < 18; ++i)
        script.fullFor.insert (names[i].toStdString());

    juce::String problem;
    {
        scriptedwrites::Scripted scripted (script);
        EXPECT_FALSE (DefaultSkinInstaller::install (data, &problem));
    }
    EXPECT_EQ (problem, "could not write kb08d.png (No space left on device) (+7 more)");
    EXPECT_FALSE (DefaultSkinInstaller::hasWholeImageFolder (data));

    for (int i = 0; i < 18; ++i)
    {
        SCOPED_TRACE (names[i]);

        if (i < 10)
            EXPECT_EQ (contentOf (images.getChildFile (names[i])), carried (names[i]));
        else
            EXPECT_FALSE (images.getChildFile (names[i]).exists());
    }

    // all twenty files were written, and the eight failed temporary files are gone
    ASSERT_EQ (script.temporaries.size(), 20u);

    for (const auto& temporary : script.temporaries)
        EXPECT_TRUE (scriptedwrites::gone (temporary)) << temporary;

    EXPECT_EQ (images.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 10);
    EXPECT_EQ (data.getChildFile ("Gui.ini").loadFileAsString(), juce::String (kGuiIni));

    // the next start, with room on the disk: the missing eight are written, the ten untouched
    for (int i = 0; i < 10; ++i)
        images.getChildFile (names[i]).setLastModificationTime (juce::Time (2001, 0, 1, 12, 0));

    problem = "stale";
    EXPECT_TRUE (DefaultSkinInstaller::install (data, &problem));
    EXPECT_EQ (problem, "");
    EXPECT_TRUE (DefaultSkinInstaller::hasWholeImageFolder (data));

    for (int i = 0; i < 18; ++i)
    {
        SCOPED_TRACE (names[i]);
        EXPECT_EQ (contentOf (images.getChildFile (names[i])), carried (names[i]));

        if (i < 10)
        {
            EXPECT_EQ (images.getChildFile (names[i]).getLastModificationTime(), juce::Time (2001, 0, 1, 12, 0));
        }
    }

    EXPECT_EQ (images.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 18);
}

TEST (DefaultSkinInstaller, AWholeImageFolderHoldsEveryPictureAsARegularFile)
{
    ScratchFolder scratch;
    const juce::File data = scratch.root.getChildFile ("data");
    EXPECT_FALSE (DefaultSkinInstaller::hasWholeImageFolder (data));
    EXPECT_FALSE (DefaultSkinInstaller::hasWholeImageFolder (juce::File()));
    ASSERT_TRUE (DefaultSkinInstaller::install (data));
    EXPECT_TRUE (DefaultSkinInstaller::hasWholeImageFolder (data));

    // one picture replaced by a folder of its name
    const juce::File logo = data.getChildFile ("ZEL3-DevuvaZad-2/ZEL3-Logo-White.png");
    ASSERT_TRUE (logo.deleteFile());
    ASSERT_TRUE (logo.createDirectory().wasOk());
    EXPECT_FALSE (DefaultSkinInstaller::hasWholeImageFolder (data));
}

TEST (DefaultSkinInstaller, ASecondRunChangesNothing)
{
    ScratchFolder scratch;
    const juce::File data = scratch.root.getChildFile ("data");
    ASSERT_TRUE (DefaultSkinInstaller::install (data));

    struct Seen { juce::File file; juce::Time modified; juce::MemoryBlock content; };
    std::vector<Seen> before;

    for (const auto& entry : juce::RangedDirectoryIterator (data, true, "*", juce::File::findFilesAndDirectories))
        before.push_back ({ entry.getFile(), entry.getFile().getLastModificationTime(), contentOf (entry.getFile()) });

    // make a rewrite visible even within the file system's time resolution
    for (const auto& seen : before)
        if (seen.file.existsAsFile())
            seen.file.setLastModificationTime (juce::Time (2001, 0, 1, 12, 0));

    ASSERT_TRUE (DefaultSkinInstaller::install (data));

    int count = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (data, true, "*", juce::File::findFilesAndDirectories))
    {
        ++count;
        const auto file = entry.getFile();

        if (file.existsAsFile())
        {
            EXPECT_EQ (file.getLastModificationTime(), juce::Time (2001, 0, 1, 12, 0)) << file.getFullPathName();
        }
    }

    EXPECT_EQ (count, (int) before.size());

    for (const auto& seen : before)
        EXPECT_EQ (contentOf (seen.file), seen.content) << seen.file.getFullPathName();
}

namespace
{
// Every file the install writes, with the bytes it must hold.
struct InstalledFile
{
    juce::File file;
    juce::MemoryBlock bytes;
};

std::vector<InstalledFile> installedFiles (const juce::File& data)
{
    std::vector<InstalledFile> files;
    files.push_back ({ data.getChildFile (DefaultSkinInstaller::kSkinFileName), carried (DefaultSkinInstaller::kSkinFileName) });

    for (const auto& name : DefaultSkinInstaller::imageFileNames())
        files.push_back ({ data.getChildFile (DefaultSkinInstaller::kSkinName).getChildFile (name), carried (name) });

    files.push_back ({ data.getChildFile ("Gui.ini"), juce::MemoryBlock (kGuiIni, std::strlen (kGuiIni)) });
    return files;
}

struct stat statOf (const juce::File& file)
{
    struct stat info {};
    ::lstat (file.getFullPathName().toRawUTF8(), &info);
    return info;
}

juce::String linkTarget (const juce::File& file)
{
    char buffer[PATH_MAX] = {};
    const ssize_t n = ::readlink (file.getFullPathName().toRawUTF8(), buffer, sizeof buffer - 1);
    return n >= 0 ? juce::String (buffer) : juce::String();
}

// Each file is a regular file of its own holding exactly the carried bytes.
void expectWholeInstall (const juce::File& data)
{
    for (const auto& f : installedFiles (data))
    {
        SCOPED_TRACE (f.file.getFileName());
        const struct stat info = statOf (f.file);
        EXPECT_TRUE (S_ISREG (info.st_mode));
        EXPECT_EQ (info.st_nlink, 1u);
        EXPECT_EQ (contentOf (f.file), f.bytes);
    }
}
} // namespace

TEST (DefaultSkinInstaller, NothingIsWrittenThroughALinkAtATemporaryName)
{
    // Links to a file of the user's planted, for every file of the install, at the temporary
    // name all starts once shared and at one of the form each write now picks for itself.
    ScratchFolder scratch;
    const juce::File data = scratch.root.getChildFile ("data");
    ASSERT_TRUE (data.getChildFile (DefaultSkinInstaller::kSkinName).createDirectory().wasOk());
    const juce::File victim = scratch.root.getChildFile ("victim.txt");
    ASSERT_TRUE (victim.replaceWithText ("the user's own file", false, false, nullptr));

    juce::Array<juce::File> planted;

    for (const auto& f : installedFiles (data))
    {
        for (const char* suffix : { ".part~", ".aaaaaaaa.part~" })
        {
            const juce::File link = f.file.getSiblingFile (f.file.getFileName() + suffix);
            ASSERT_EQ (::symlink (victim.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
            planted.add (link);
        }
    }

    scriptedwrites::Script script;
    juce::String problem = "stale";
    {
        scriptedwrites::Scripted scripted (script);
        EXPECT_TRUE (DefaultSkinInstaller::install (data, &problem));
    }
    EXPECT_EQ (problem, "");

    EXPECT_EQ (victim.loadFileAsString(), "the user's own file");
    expectWholeInstall (data);

    // the planted links are not ours: still there, still pointing where they did
    for (const auto& link : planted)
        EXPECT_EQ (linkTarget (link), victim.getFullPathName()) << link.getFileName();

    // every write went to a new, empty regular file beside its target, since removed
    ASSERT_EQ (script.temporaries.size(), 20u);

    for (size_t i = 0; i < script.temporaries.size(); ++i)
    {
        SCOPED_TRACE (script.temporaries[i]);
        EXPECT_TRUE (S_ISREG (script.firstSeen[i].st_mode));
        EXPECT_EQ (script.firstSeen[i].st_size, 0);
        EXPECT_EQ (script.firstSeen[i].st_nlink, 1u);
        EXPECT_TRUE (scriptedwrites::gone (script.temporaries[i]));
    }

    EXPECT_EQ (data.getChildFile (DefaultSkinInstaller::kSkinName).getNumberOfChildFiles (juce::File::findFilesAndDirectories), 18 + 36);
}

TEST (DefaultSkinInstaller, ALinkUnderAFilesNameIsNeitherFollowedNorReplaced)
{
    // A link where the key file, a picture or "Gui.ini" belongs counts as a file that is there:
    // left as it is, whether it points at a file or nowhere; the rest is installed.
    struct Case
    {
        const char* file;   // relative to the data folder
        bool dangling;
    };
    const Case cases[] = {
        { "ZEL3-DevuvaZad-2.zel3skin", false }, { "ZEL3-DevuvaZad-2.zel3skin", true },
        { "ZEL3-DevuvaZad-2/kb03d.png", false }, { "ZEL3-DevuvaZad-2/kb03d.png", true },
        { "Gui.ini", false },                    { "Gui.ini", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.file) + (c.dangling ? " (dangling)" : ""));
        ScratchFolder scratch;
        const juce::File data = scratch.root.getChildFile ("data");
        ASSERT_TRUE (data.getChildFile (DefaultSkinInstaller::kSkinName).createDirectory().wasOk());
        const juce::File victim = scratch.root.getChildFile ("victim.txt");
        if (! c.dangling)
        {
            ASSERT_TRUE (victim.replaceWithText ("the user's own file", false, false, nullptr));
        }
        const juce::File link = data.getChildFile (c.file);
        ASSERT_EQ (::symlink (victim.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

        juce::String problem = "stale";
        EXPECT_TRUE (DefaultSkinInstaller::install (data, &problem));
        EXPECT_EQ (problem, "");

        EXPECT_TRUE (S_ISLNK (statOf (link).st_mode));
        EXPECT_EQ (linkTarget (link), victim.getFullPathName());

        if (c.dangling)
        {
            EXPECT_FALSE (victim.exists());
        }
        else
        {
            EXPECT_EQ (victim.loadFileAsString(), "the user's own file");
        }

        for (const auto& f : installedFiles (data))
        {
            if (f.file != link)
            {
                EXPECT_EQ (contentOf (f.file), f.bytes) << f.file.getFileName();
            }
        }

        // no temporary file left
        EXPECT_EQ (data.getChildFile (DefaultSkinInstaller::kSkinName).getNumberOfChildFiles (juce::File::findFilesAndDirectories), 18);
        EXPECT_EQ (data.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 5);
    }
}

TEST (DefaultSkinInstaller, TwoStartsAtOnceLeaveEveryFileWhole)
{
    // A standalone and a host start for the first time together: while the first start has
    // half of one file in its temporary file, the second runs its whole install into the same
    // folder. Both succeed; each file is the carried one, whole, and the first start's
    // temporary file is neither truncated nor taken by the second.
    const char* const halfWrittenAt[] = { "ZEL3-DevuvaZad-2.zel3skin", "background.png", "kb03d.png",
                                          "ZEL3-Logo-White.png", "Gui.ini" };

    for (const char* name : halfWrittenAt)
    {
        SCOPED_TRACE (name);
        ScratchFolder scratch;
        const juce::File data = scratch.root.getChildFile ("data");

        scriptedwrites::Script script;
        script.interludeAt = name;
        bool secondRan = false;
        script.interlude = [&] (int fd)
        {
            struct stat before {};
            ASSERT_EQ (::fstat (fd, &before), 0);
            ASSERT_GT (before.st_size, 0);

            juce::String problem = "stale";
            EXPECT_TRUE (DefaultSkinInstaller::install (data, &problem));
            EXPECT_EQ (problem, "");
            expectWholeInstall (data);
            secondRan = true;

            struct stat after {};
            ASSERT_EQ (::fstat (fd, &after), 0);
            EXPECT_EQ (after.st_size, before.st_size);
            EXPECT_EQ (after.st_nlink, 1u);   // not moved into place by the second start
        };

        juce::String problem = "stale";
        {
            scriptedwrites::Scripted scripted (script);
            EXPECT_TRUE (DefaultSkinInstaller::install (data, &problem));
        }
        EXPECT_TRUE (secondRan);
        EXPECT_EQ (problem, "");
        expectWholeInstall (data);
        EXPECT_TRUE (DefaultSkinInstaller::hasWholeImageFolder (data));

        for (const auto& temporary : script.temporaries)
            EXPECT_TRUE (scriptedwrites::gone (temporary)) << temporary;

        EXPECT_EQ (data.getChildFile (DefaultSkinInstaller::kSkinName).getNumberOfChildFiles (juce::File::findFilesAndDirectories), 18);
        EXPECT_EQ (data.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 5);
    }
}

TEST (DefaultSkinInstaller, AnotherStartsTemporaryFilesAreNeitherUsedNorTruncated)
{
    // Another start has its temporary files beside every file of the install (of the old shared
    // name and of the new form), part written: this start writes files of its own and leaves
    // those as they are.
    ScratchFolder scratch;
    const juce::File data = scratch.root.getChildFile ("data");
    ASSERT_TRUE (data.getChildFile (DefaultSkinInstaller::kSkinName).createDirectory().wasOk());

    std::vector<InstalledFile> theirs;

    for (const auto& f : installedFiles (data))
    {
        for (const char* suffix : { ".part~", ".qqqqqqqq.part~" })
        {
            const juce::MemoryBlock half (f.bytes.getData(), f.bytes.getSize() / 2);
            const juce::File file = f.file.getSiblingFile (f.file.getFileName() + suffix);
            ASSERT_TRUE (file.replaceWithData (half.getData(), half.getSize()));
            theirs.push_back ({ file, half });
        }
    }

    ASSERT_TRUE (DefaultSkinInstaller::install (data));
    expectWholeInstall (data);

    for (const auto& f : theirs)
        EXPECT_EQ (contentOf (f.file), f.bytes) << f.file.getFileName();

    EXPECT_EQ (data.getChildFile (DefaultSkinInstaller::kSkinName).getNumberOfChildFiles (juce::File::findFilesAndDirectories), 18 + 36);
}
