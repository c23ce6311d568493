// Skins and "Gui.ini": which skin an editor resolves, the two skin kinds, the colours, the ZEL2
// token files, what "Gui.ini" holds after the window closes, and hostile files.

#include "CBitmapSlider.h"
#include "CScrollDigits.h"
#include "EditorRig.h"
#include "ZEL2Display.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace editortest;

namespace
{
// The fallback skin the editor resolves whenever "Gui.ini" or a skin file names nothing usable;
// the table in FinalSkinNameIsCheckedBeforeUseAndWrite expects it by this name, and other tests
// spell it out.
const char* const kDefaultSkin = "ZEL3-DevuvaZad-2.zel3skin";

// Clearing the data folder both before and after each test keeps skin files, "Gui.ini" and
// pictures written by one test from reaching the next.
class SkinFiles : public ::testing::Test
{
protected:
    void SetUp() override { clearDataFolder(); }
    void TearDown() override { clearDataFolder(); }

    static juce::File data(const juce::String& name) { return testDataFolder().getChildFile(name); }
    // The parent folder is created first, so a name with a folder part can be written as well as a
    // plain file name.
    static void write(const juce::String& name, const juce::String& text)
    {
        data(name).getParentDirectory().createDirectory();
        data(name).replaceWithText(text);
    }
    // Writes raw bytes with no text conversion, for random noise and for Latin-1 text that must
    // reach the disk byte for byte; unlike write it creates no folder, so each name it gets sits
    // directly in the data folder.
    static void writeBytes(const juce::String& name, const void* bytes, size_t size)
    {
        data(name).replaceWithData(bytes, size);
    }
};

// One row of GuiIniVariants: the "Gui.ini" text, the skin file the editor should end up with in
// gSkinFileName, which skin kind it reports, and the text colour it reads.
struct GuiIniCase
{
    const char* name;
    const char* guiIni;   // nullptr: no "Gui.ini"
    const char* expectedSkinFile;
    bool zel2, zel3;
    // Expected ARGB of the text colour, with alpha in the top byte.
    juce::uint32 textColour;
};
}

TEST_F(SkinFiles, GuiIniVariants)
{
    // Worked row "colours": R = 10 gives 0x0A, G = 300 gives 0x2C, B = -1 gives 0xFF and A = 128
    // gives 0x80, so 0x800A2CFF. "no blanks" and "unquoted" fall back to the default skin, so only
    // the blank-surrounded, quoted form names a skin; "unknown key" shows that TextColorB is still
    // found after other text on the same line.
    const GuiIniCase cases[] = {
        { "missing", nullptr, "ZEL3-DevuvaZad-2.zel3skin", false, true, 0xFFFFFF00u },
        { "quoted", "Skin = \"my.skn\"\r\n", "my.skn", true, false, 0xFFFFFF00u },
        { "lf only", "Skin = \"my.zel2skin\"\n", "my.zel2skin", true, false, 0xFFFFFF00u },
        { "no blanks", "Skin=\"my.skn\"\r\n", "ZEL3-DevuvaZad-2.zel3skin", false, true, 0xFFFFFF00u },
        { "unquoted", "Skin = my.skn\r\n", "ZEL3-DevuvaZad-2.zel3skin", false, true, 0xFFFFFF00u },
        { "comment", "; Skin = \"my.skn\"\r\n", "ZEL3-DevuvaZad-2.zel3skin", false, true, 0xFFFFFF00u },
        { "missing skin", "Skin = \"gone.skn\"\r\n", "ZEL3-DevuvaZad-2.zel3skin", false, true, 0xFFFFFF00u },
        { "colours", "Skin = \"my.skn\"\r\nTextColorR = 10\r\nTextColorG = 300\r\nTextColorB = -1\r\nTextColorA = 128\r\n",
          "my.skn", true, false, 0x800A2CFFu },
        { "colour without blanks", "TextColorR=10\r\n", "ZEL3-DevuvaZad-2.zel3skin", false, true, 0xFFFFFF00u },
        { "unknown key", "Foo = \"bar\" TextColorB = 7\r\n", "ZEL3-DevuvaZad-2.zel3skin", false, true, 0xFFFFFF07u },
        { "unterminated", "Skin = \"my.skn", "my.skn", true, false, 0xFFFFFF00u },
    };
    // Each row rebuilds the folder: both my.skn and my.zel2skin exist, so the extension alone
    // decides the kind, while gone.skn is never written and that row falls back.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        clearDataFolder();
        writeFixtureSkin(testDataFolder());
        write("my.skn", "BACKGROUND \"\" , 0,0,300,100\r\n");
        write("my.zel2skin", "BACKGROUND \"\" , 0,0,300,100\r\n");
        if (c.guiIni != nullptr)
            write("Gui.ini", c.guiIni);
        EditorRig rig(true, 0, 0);
        auto& editor = rig.open();
        // gSkinFileName is process-wide state that opening the editor sets; it is read here after
        // open and never reset between rows.
        EXPECT_EQ(gSkinFileName, c.expectedSkinFile);
        EXPECT_EQ(editor.isZel2Skin(), c.zel2);
        EXPECT_EQ(editor.isZel3Skin(), c.zel3);
        // colours are bytes: 300 -> 44, -1 -> 255
        EXPECT_EQ(editor.getTextColour().getARGB(), c.textColour);
    }
}

// The kind comes from the last extension, matched case by case: "d.ZEL3SKIN" is neither kind,
// while "e.f.zel3skin" is ZEL3 with skin name "e.f", the file name minus only its last extension.
TEST_F(SkinFiles, KindByExactExtension)
{
    const struct
    {
        const char* file;
        bool zel2, zel3;
        const char* skinName;
    } cases[] = {
        { "a.zel3skin", false, true, "a" },   { "b.skn", true, false, "b" },         { "c.zel2skin", true, false, "c" },
        { "d.ZEL3SKIN", false, false, "d" },  { "e.f.zel3skin", false, true, "e.f" }, { "noext", false, false, "noext" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        clearDataFolder();
        writeFixtureSkin(testDataFolder());
        write(c.file, "; a skin\r\n");
        write("Gui.ini", juce::String("Skin = \"") + c.file + "\"\r\n");
        EditorRig rig(true, 0, 0);
        auto& editor = rig.open();
        EXPECT_EQ(gSkinFileName, c.file);
        EXPECT_EQ(editor.isZel2Skin(), c.zel2);
        EXPECT_EQ(editor.isZel3Skin(), c.zel3);
        EXPECT_EQ(gSkinName, c.skinName);
        // The skin folder is the data folder, then the skin name, then a trailing "/"; the test
        // builds it with forward slashes.
        EXPECT_EQ(gSkinFolder, testDataFolder().getFullPathName() + "/" + c.skinName + "/");
        if (!c.zel2 && !c.zel3)
        {
            // neither kind: no panel control shows, nothing is attached
            EXPECT_FALSE(editor.findPanelControl("cutoffKnob")->isVisible());
            EXPECT_EQ(editor.getWidth(), 0);
        }
    }
}

// Mode 0444 removes write permission from the named skin file; the editor then falls back to the
// default ZEL3 skin as if the file did not exist, and the test gives the permission back after its
// checks.
TEST_F(SkinFiles, WriteProtectedSkinCountsAsMissing)
{
    writeFixtureSkin(testDataFolder());
    write("locked.skn", "BACKGROUND \"\" , 0,0,300,100\r\n");
    ::chmod(data("locked.skn").getFullPathName().toRawUTF8(), 0444);
    write("Gui.ini", "Skin = \"locked.skn\"\r\n");
    EditorRig rig(true, 0, 0);
    auto& editor = rig.open();
    EXPECT_EQ(gSkinFileName, "ZEL3-DevuvaZad-2.zel3skin");
    EXPECT_TRUE(editor.isZel3Skin());
    ::chmod(data("locked.skn").getFullPathName().toRawUTF8(), 0644);
}

// The default skin's own key file may set colours: keys not given keep their defaults, so lit
// alpha stays 0xFF while unlit RGB stays 0x8C each beside the given alpha 4.
TEST_F(SkinFiles, SkinFileMaySetColoursAndName)
{
    writeFixtureSkin(testDataFolder());
    write("ZEL3-DevuvaZad-2.zel3skin", "LitColorR = 1\r\nLitColorG = 2\r\nLitColorB = 3\r\nUnlitColorA = 4\r\n");
    EditorRig rig(false, 0, 0);
    auto& editor = rig.open();
    EXPECT_EQ(editor.getLitColour().getARGB(), 0xFF010203u);
    EXPECT_EQ(editor.getUnlitColour().getARGB(), 0x048C8C8Cu);
}

// LastSkinName holds the skin name that was current before this editor opened: the first open sees
// the preset default name, and that open sets gSkinName to "my", which the second open reports.
TEST_F(SkinFiles, LastSkinNameIsThePreviousEditorsSkin)
{
    writeFixtureSkin(testDataFolder());
    write("my.skn", "BACKGROUND \"\" , 0,0,300,100\r\n");
    write("Gui.ini", "Skin = \"my.skn\"\r\n");
    gSkinName = "ZEL3-DevuvaZad-2";
    EditorRig rig(true, 0, 0);
    rig.open();
    EXPECT_EQ(rig.processor->LastSkinName, "ZEL3-DevuvaZad-2");
    rig.close();
    rig.open();
    EXPECT_EQ(rig.processor->LastSkinName, "my");
}

// After the window closes, "Gui.ini" is rewritten: the comment goes, Skin and Background come
// first, and the colour keys follow in their original order with their values as written (300 is
// not cut to a byte).
TEST_F(SkinFiles, GuiIniAfterCloseKeepsTheUsersColours)
{
    writeFixtureSkin(testDataFolder());
    write("Gui.ini", "; my settings\r\nTextColorR = 12\r\nSkin = \"ZEL3-DevuvaZad-2.zel3skin\"\r\nLitColorB = 300\r\n");
    {
        EditorRig rig(true, 0, 0);
        rig.open();
    }
    EXPECT_EQ(data("Gui.ini").loadFileAsString(),
              "Skin = \"ZEL3-DevuvaZad-2.zel3skin\"\r\nBackground = \"\"\r\nTextColorR = 12\r\nLitColorB = 300\r\n");

    // without colour keys exactly the two lines
    write("Gui.ini", "Background = \"/tmp/none.png\"\r\n");
    {
        EditorRig rig(true, 0, 0);
        rig.open();
    }
    // With no colour keys in the file only Skin and Background are written, and an existing
    // Background value is kept as it was.
    EXPECT_EQ(data("Gui.ini").loadFileAsString(),
              "Skin = \"ZEL3-DevuvaZad-2.zel3skin\"\r\nBackground = \"/tmp/none.png\"\r\n");
}

// SKIN_SCALE 2 doubles every rectangle: the 377 x 138 background gives 754 x 276, which becomes
// the panel, the window and the constrainer's maximum, and TUNINGKNOB 10,20,30,40 gives x 20, y 20
// * 2 = 40, 60 wide, 80 high.
TEST_F(SkinFiles, Zel2TokenFileBuildsScaledControls)
{
    write("test.skn", "NAME \"Test TUNINGKNOB skin\"\r\nBLENDMODE 1\r\nSKIN_SCALE 2\r\n"
                      "BACKGROUND \"bg.png\" , 0,0,377,138\r\n"
                      "TUNINGKNOB \"k/knob.png\" , 10,20,30,40\r\n"
                      "NOSUCHTOKEN \"k/knob.png\" , 1,2,3,4\r\n"
                      "PATTERNDIGITS \"\" ,5, 6,7,8\r\n"
                      "NOTELED1 \"\" , 1, 2 ,3,4\r\n"
                      "STEPSDIGITS \"d.png\" , 1,1,10,10\r\n"
                      "TEMPOKNOB \"k/knob.png\" , 0,0,10,10\r\n");
    // The knob strip is reported as 64 frames, the same number passed as the strip's last argument
    // here.
    writePng(data("k/knob.png"), fixtureStrip(1, 20, 20, 64));
    writePng(data("bg.png"), fixtureStrip(2, 377, 138, 1));
    write("Gui.ini", "Skin = \"test.skn\"\r\n");
    EditorRig rig(false, 0, 0);
    auto& editor = rig.open();
    ASSERT_TRUE(editor.isZel2Skin());
    auto* panel = editor.getZel2Display();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getBounds(), juce::Rectangle<int>(0, 0, 754, 276));
    EXPECT_EQ(editor.getWidth(), 754);
    EXPECT_EQ(editor.getHeight(), 276);
    EXPECT_EQ(editor.getConstrainer().getMaximumWidth(), 754);
    EXPECT_EQ(editor.getConstrainer().getMaximumHeight(), 276);

    auto* knob = dynamic_cast<CBitmapSlider*>(panel->findChildWithID("tuningKnob"));
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->getBounds(), juce::Rectangle<int>(20, 40, 60, 80));
    EXPECT_EQ(knob->getFrameCount(), 64);
    EXPECT_EQ(knob->getName(), "tuningKnob");
    // bound to the tuning parameter
    rig.processor->parameterObjects[0]->setValueNotifyingHost(0.25f);
    // Setting the tuning parameter to 0.25 shows up as a knob value of 0.25, so the knob is tied
    // to the first parameter object.
    EXPECT_NEAR(knob->getValue(), 0.25, 1e-6);

    // the unknown word built nothing: the panel holds exactly the three tokens' controls
    EXPECT_EQ(panel->getNumChildComponents(), 5);
    // a blank before a comma ends the numbers: the rest stay 0
    auto* led = panel->findChildWithID("noteled1");
    ASSERT_NE(led, nullptr);
    // "1, 2 ,3,4" stops at the blank before the comma: x 1 and y 2 scaled to 2 and 4, width and
    // height left 0.
    EXPECT_EQ(led->getBounds(), juce::Rectangle<int>(2, 4, 0, 0));
    auto* pattern = dynamic_cast<CScrollDigits*>(panel->findChildWithID("patterndigits"));
    ASSERT_NE(pattern, nullptr);
    // "5, 6,7,8": a blank after a comma does not stop the numbers, so all four are read and
    // doubled.
    EXPECT_EQ(pattern->getBounds(), juce::Rectangle<int>(10, 12, 14, 16));
    EXPECT_DOUBLE_EQ(pattern->getMaximum(), 127.0);
    // The pattern interval is compared with 0.1 as a float widened to double, not with the double
    // 0.1.
    EXPECT_DOUBLE_EQ(pattern->getInterval(), static_cast<double>(0.1f));
    auto* steps = dynamic_cast<CScrollDigits*>(panel->findChildWithID("stepsdigits"));
    ASSERT_NE(steps, nullptr);
    EXPECT_DOUBLE_EQ(steps->getMaximum(), 99.0);
    EXPECT_DOUBLE_EQ(steps->getInterval(), 0.25);
    auto* tempo = dynamic_cast<CBitmapSlider*>(panel->findChildWithID("tempoKnob"));
    ASSERT_NE(tempo, nullptr);
    EXPECT_DOUBLE_EQ(tempo->getMinimum(), 20.0);
    EXPECT_DOUBLE_EQ(tempo->getMaximum(), 300.0);

    // the edit views stay hidden with this skin kind
    editor.timerCallback();
    EXPECT_FALSE(editor.findPanelControl("cutoffKnob")->isVisible());
}

// Each hostile file is named .skn, so the editor must still take it as a ZEL2 skin and survive a
// timer tick; only two cases check more than that.
TEST_F(SkinFiles, HostileFilesBuildNothingWrong)
{
    // A fixed seed makes the 200000 noise bytes the same on every run.
    juce::Random random(1234);
    juce::MemoryBlock noise(200000);
    for (size_t i = 0; i < noise.getSize(); ++i)
        static_cast<char*>(noise.getData())[i] = static_cast<char>(random.nextInt(256));

    // A 600-character word that is no token, followed by a valid-looking path and rectangle.
    juce::String longWord = juce::String::repeatedString("TUNINGKNOB", 60);
    juce::String longPath = juce::String::repeatedString("a/", 200) + "k.png";
    juce::String many;
    for (int i = 0; i < 20000; ++i)
        many << "NOTELED1 \"\" , 1,2,3,4\n";

    const struct
    {
        const char* name;
        juce::String text;
        bool binary;
    } cases[] = {
        { "random bytes", {}, true },
        { "unterminated quote", "BACKGROUND \"bg.png , 0,0,10,10 TUNINGKNOB \"x", false },
        { "long word", longWord + " \"k.png\" , 1,2,3,4", false },
        { "long path", "TUNINGKNOB \"" + longPath + "\" , 1,2,3,4", false },
        { "climbing path", "TUNINGKNOB \"../../../../etc/passwd\" , 1,2,3,4", false },
        { "huge numbers", "SKIN_SCALE 1e300 TUNINGKNOB \"\" , 2147483647,-2147483648,99999999999,5", false },
        { "missing numbers", "TUNINGKNOB \"\" , ,,", false },
        { "many controls", many, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        clearDataFolder();
        if (c.binary)
            writeBytes("hostile.skn", noise.getData(), noise.getSize());
        else
            write("hostile.skn", c.text);
        write("Gui.ini", "Skin = \"hostile.skn\"\r\n");
        EditorRig rig(false, 0, 0);
        auto& editor = rig.open();
        EXPECT_TRUE(editor.isZel2Skin());
        editor.timerCallback();
        // A path climbing out of the data folder still builds the knob, but without a valid
        // picture.
        if (juce::String(c.name) == "climbing path")
        {
            auto* knob = dynamic_cast<CBitmapSlider*>(editor.getZel2Display()->findChildWithID("tuningKnob"));
            ASSERT_NE(knob, nullptr);
            EXPECT_FALSE(knob->getImage()->isValid());
        }
        // 20000 NOTELED1 lines build 20000 children: the count of controls a token file may build
        // is not capped.
        if (juce::String(c.name) == "many controls")
        {
            EXPECT_EQ(editor.getZel2Display()->getNumChildComponents(), 20000);
        }
    }

    // a "Gui.ini" of random bytes and one with an endless quoted value
    clearDataFolder();
    writeFixtureSkin(testDataFolder());
    // A "Gui.ini" of noise must only let the editor open; nothing about the chosen skin is
    // checked.
    writeBytes("Gui.ini", noise.getData(), noise.getSize());
    {
        EditorRig rig(true, 0, 0);
        rig.open();
    }
    write("Gui.ini", "Skin = \"" + juce::String::repeatedString("x", 5000));
    {
        EditorRig rig(true, 0, 0);
        auto& editor = rig.open();
        EXPECT_TRUE(editor.isZel3Skin());   // the cut name does not exist: the fallback skin
    }
}

// Both broken strips leave their knobs without a valid picture, a knob without a picture gets zero
// width, and a snapshot of the whole window can still be taken.
TEST_F(SkinFiles, UndecodableAndOversizedImagesAreEmpty)
{
    writeFixtureSkin(testDataFolder());
    const auto folder = data("ZEL3-DevuvaZad-2");
    // a strip whose header announces 100000 x 100000 pixels, and a strip of garbage
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream(juce::Image(juce::Image::ARGB, 4, 4, true), png);
    juce::MemoryBlock bytes = png.getMemoryBlock();
    auto* header = static_cast<juce::uint8*>(bytes.getData());
    // Offsets 16 and 20 are the width and height fields of the PNG header chunk: 8 signature
    // bytes, then 4 bytes of length and 4 of type precede them; the chunk's check sum is left as
    // it was.
    for (int i : { 16, 20 })
    {
        header[i] = 0x00;
        header[i + 1] = 0x01;
        header[i + 2] = 0x86;
        header[i + 3] = 0xA0;
    }
    folder.getChildFile("kb03d.png").replaceWithData(bytes.getData(), bytes.getSize());
    folder.getChildFile("kb04d.png").replaceWithText("not an image at all");
    EditorRig rig(false, 754, 276);
    auto& editor = rig.open();
    EXPECT_FALSE(editor.findPanelControl("cutoffKnob")->getImage()->isValid());
    EXPECT_FALSE(editor.findPanelControl("resonanceKnob")->getImage()->isValid());
    EXPECT_EQ(editor.findPanelControl("cutoffKnob")->getWidth(), 0);
    const auto snapshot = editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(snapshot.isValid());
}

TEST_F(SkinFiles, KeyFilesThatAreNotUtf8AreReadAsLatin1)
{
    // "Gui.ini" saved in Latin-1 names a skin whose file name is UTF-8 on disk: each byte is one
    // character, so the name is kept and the skin is found
    const juce::String voila = juce::String(juce::CharPointer_UTF8("Voil\xC3\xA0 Skin by Fran\xC3\xA7ois"));
    writeFixtureSkin(testDataFolder());
    write(voila + ".zel3skin", "; a skin\r\n");
    const char latin1[] = "Skin = \"Voil\xE0 Skin by Fran\xE7ois.zel3skin\"\r\n"
                          "Background = \"\xC0\x80" "bg.png\"\r\nTextColorR = 7\r\n";
    // The bytes "\xC0\x80" are an overlong form, so this "Gui.ini" is not valid UTF-8 and is read
    // as Latin-1, where 0xE0 and 0xE7 are the accented letters of the UTF-8 skin file written
    // above.
    writeBytes("Gui.ini", latin1, sizeof latin1 - 1);
    {
        EditorRig rig(true, 0, 0);
        auto& editor = rig.open();
        EXPECT_EQ(gSkinFileName, voila + ".zel3skin");
        EXPECT_EQ(gSkinName, voila);
        EXPECT_TRUE(editor.isZel3Skin());
        // Read as Latin-1, 0xC0 and 0x80 become the characters U+00C0 and U+0080, whose UTF-8 form
        // is C3 80 C2 80.
        EXPECT_EQ(gBackgroundFileName, juce::String(juce::CharPointer_UTF8("\xC3\x80\xC2\x80" "bg.png")));
        EXPECT_EQ(editor.getTextColour().getRed(), 7);
    }
    // Cleared because the background name is process-wide and would otherwise carry into later
    // tests.
    gBackgroundFileName = {};
    // written back as UTF-8, nothing lost
    juce::MemoryBlock written;
    ASSERT_TRUE(data("Gui.ini").loadFileAsData(written));
    // The file read back is valid UTF-8: each Latin-1 character is re-encoded as UTF-8, so nothing
    // is lost.
    EXPECT_EQ(written.toString(), juce::String(juce::CharPointer_UTF8(
                                      "Skin = \"Voil\xC3\xA0 Skin by Fran\xC3\xA7ois.zel3skin\"\r\n"
                                      "Background = \"\xC3\x80\xC2\x80" "bg.png\"\r\nTextColorR = 7\r\n")));

    // a skin key file in Latin-1 whose own "Skin" key names another skin
    clearDataFolder();
    writeFixtureSkin(testDataFolder());
    write("Gui.ini", "Skin = \"a.zel3skin\"\r\n");
    // The chosen skin's key file is itself Latin-1, and its own Skin key redirects the name while
    // its LitColorR still applies.
    const char skinFile[] = "Skin = \"Caf\xE9.zel3skin\"\r\nLitColorR = 9\r\n";
    writeBytes("a.zel3skin", skinFile, sizeof skinFile - 1);
    EditorRig rig(true, 0, 0);
    auto& editor = rig.open();
    // 0xE9 read as Latin-1 becomes U+00E9, stored as UTF-8 C3 A9 in the final name.
    EXPECT_EQ(gSkinFileName, juce::String(juce::CharPointer_UTF8("Caf\xC3\xA9.zel3skin")));
    EXPECT_TRUE(editor.isZel3Skin());
    EXPECT_EQ(editor.getLitColour().getRed(), 9);
}

// BACKGROUND sets the panel to 300 x 100 with no scale, and NAME and BACKGROUND build no child, so
// the nine knob tokens give nine children.
TEST_F(SkinFiles, TokenFileStringsThatAreNotUtf8)
{
    // one quoted path per class of malformed text: a lone continuation byte, lead bytes without
    // their continuations, overlong forms, a surrogate; and a Latin-1 path of a picture whose
    // file name is UTF-8 on disk
    const char tokens[] = "NAME \"\x80\"\r\n"
                          "BACKGROUND \"\xF0\" , 0,0,300,100\r\n"
                          "TUNINGKNOB \"k\x80.png\" , 1,2,3,4\r\n"
                          "CUTOFFKNOB \"\xC0\" , 1,2,3,4\r\n"
                          "RESONANCEKNOB \"\xE0\" , 1,2,3,4\r\n"
                          "ENVMODKNOB \"\xF0\" , 1,2,3,4\r\n"
                          "DECAYKNOB \"\xC0\x80.png\" , 1,2,3,4\r\n"
                          "ACCENTKNOB \"\xE0\x80\x80.png\" , 1,2,3,4\r\n"
                          "VOLUMEKNOB \"\xF0\x80\x80\x80.png\" , 1,2,3,4\r\n"
                          "DRIVEKNOB \"\xED\xA0\x80.png\" , 1,2,3,4\r\n"
                          "DISTORTKNOB \"kn\xF6" "b.png\" , 5,6,7,8\r\n";
    writeBytes("bad.skn", tokens, sizeof tokens - 1);
    // The picture is stored under its UTF-8 name; only the Latin-1 reading of "kn\xF6b.png" in the
    // token file reaches it.
    writePng(data(juce::String(juce::CharPointer_UTF8("kn\xC3\xB6" "b.png"))), fixtureStrip(1, 8, 8, 64));
    write("Gui.ini", "Skin = \"bad.skn\"\r\n");
    EditorRig rig(false, 0, 0);
    auto& editor = rig.open();
    ASSERT_TRUE(editor.isZel2Skin());
    editor.timerCallback();
    auto* panel = editor.getZel2Display();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getBounds(), juce::Rectangle<int>(0, 0, 300, 100));
    // every control is built; only the picture that exists is loaded
    EXPECT_EQ(panel->getNumChildComponents(), 9);
    // Each malformed path still builds its knob, and a knob may hold either no image or an invalid
    // one; both count as not loaded.
    for (const char* id : { "tuningKnob", "cutoffKnob", "resonanceKnob", "envmodKnob", "decayKnob", "accentKnob",
                            "volumeKnob", "driveKnob" })
    {
        auto* knob = dynamic_cast<CBitmapSlider*>(panel->findChildWithID(id));
        ASSERT_NE(knob, nullptr) << id;
        EXPECT_FALSE(knob->getImage() != nullptr && knob->getImage()->isValid()) << id;
    }
    // DISTORTKNOB builds the child with ID "distortionKnob", and its picture is the only one
    // found, placed at 5,6,7,8 unscaled.
    auto* found = dynamic_cast<CBitmapSlider*>(panel->findChildWithID("distortionKnob"));
    ASSERT_NE(found, nullptr);
    ASSERT_NE(found->getImage(), nullptr);
    EXPECT_TRUE(found->getImage()->isValid());
    EXPECT_EQ(found->getBounds(), juce::Rectangle<int>(5, 6, 7, 8));
}

// The Skin key inside the skin file that "Gui.ini" names may redirect to another skin; a final
// name that climbs out, is absolute, holds a control character or is empty falls back to the
// default skin, and then the redirecting file's colour is not applied either.
TEST_F(SkinFiles, FinalSkinNameIsCheckedBeforeUseAndWrite)
{
    const struct
    {
        const char* what;
        const char* guiIniSkin;     // the name "Gui.ini" gives
        const char* skinFileSkin;   // the "Skin" key inside that skin file (nullptr: none)
        const char* expected;       // the skin the window uses, and "Gui.ini" holds after it
        bool skinFileColours;       // whether the skin file's colour reached the panel
    } cases[] = {
        { "climbing out", "a.zel3skin", "../evil.zel3skin", kDefaultSkin, false },
        { "climbing inside", "a.zel3skin", "sub/../../evil.skn", kDefaultSkin, false },
        { "absolute", "a.zel3skin", "/etc/evil.zel3skin", kDefaultSkin, false },
        { "control character", "a.zel3skin", "tab\there.skn", kDefaultSkin, false },
        { "empty", "a.zel3skin", "", kDefaultSkin, false },
        { "usable", "a.zel3skin", "other.skn", "other.skn", true },
        { "no key", "a.zel3skin", nullptr, "a.zel3skin", true },
        { "climbing in Gui.ini", "../a.zel3skin", nullptr, kDefaultSkin, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        clearDataFolder();
        gBackgroundFileName = {};   // process-wide: "Gui.ini" without the key leaves it
        writeFixtureSkin(testDataFolder());
        write("other.skn", "BACKGROUND \"\" , 0,0,300,100\r\n");
        // Every skin file sets lit red to 9, so the panel's lit red tells whether that file's
        // colours were used (9) or the default applies (255).
        juce::String skinFile = "LitColorR = 9\r\n";
        if (c.skinFileSkin != nullptr)
            skinFile << "Skin = \"" << c.skinFileSkin << "\"\r\n";
        write("a.zel3skin", skinFile);
        write("Gui.ini", juce::String("Skin = \"") + c.guiIniSkin + "\"\r\n");
        {
            EditorRig rig(true, 0, 0);
            auto& editor = rig.open();
            EXPECT_EQ(gSkinFileName, c.expected);
            EXPECT_EQ(editor.getLitColour().getRed(), c.skinFileColours ? 9 : 255);
        }
        // After the window closes "Gui.ini" holds only the skin actually used and an empty
        // Background, so a rejected name is never written back.
        EXPECT_EQ(data("Gui.ini").loadFileAsString(),
                  juce::String("Skin = \"") + c.expected + "\"\r\nBackground = \"\"\r\n");
    }
}
