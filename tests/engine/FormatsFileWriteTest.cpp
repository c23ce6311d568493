// Whole-file writes: a temporary file of each writer's own beside the target, never a link
// followed, never another writer's file truncated; a new file never replaces what is there.
#include "FormatsTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Reads the whole file through filebytes::readFile and returns its bytes as a string, so the tests
// can compare contents with EXPECT_EQ; the read's own result is not checked here.
std::string contentOf(const std::string& path)
{
    std::vector<char> bytes;
    filebytes::readFile(path, bytes);
    return std::string(bytes.begin(), bytes.end());
}

// Creates or truncates the file in binary mode. When fopen fails, ASSERT_NE returns from put only,
// and the calling test goes on with a failure recorded.
void put(const std::string& path, const std::string& text)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

// Returns the folder's entries without "." and "..". A folder that cannot be opened gives an empty
// set.
std::set<std::string> entriesOf(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str()))
    {
        while (const dirent* entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.insert(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

// readlink reads the link itself without following it and does not add a terminator, so only the n
// bytes it returns are compared. A path that is not a link makes readlink fail, and the answer is
// false.
bool isLinkTo(const std::string& path, const std::string& to)
{
    char buffer[PATH_MAX] = {};
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
    return n >= 0 && std::string(buffer, static_cast<size_t>(n)) == to;
}

// Asks the Linux /proc/self/fd entry which path an open descriptor names. The write hook uses this
// to tell one temporary file from another. Returns an empty string when readlink fails.
std::string pathOfDescriptor(int fd)
{
    char buffer[PATH_MAX] = {};
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buffer, sizeof buffer - 1);
    return n >= 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// With no '/' in the path, rfind gives npos, and npos + 1 wraps to 0, so the whole string is
// returned.
std::string nameOf(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

// What the hook of a test does; one test at a time uses it.
struct HookScript
{
    size_t roomLeft = SIZE_MAX;                // bytes the "disk" takes before ENOSPC
    std::function<void(const std::string&, int)> firstWrite;   // runs once, before the first write
    std::vector<std::string> temporaries;      // the files written, in order of first write
    std::vector<struct stat> seen;             // what each of them was when first written
};
// Set only while a ScriptedWrites object lives. scriptedWrite has no other way to reach the
// running test's HookScript, because the hook is a plain function pointer.
HookScript* script = nullptr;

// Installed as filebytes' write hook. The first time a descriptor is seen, its path and fstat are
// recorded and firstWrite runs once. Then it acts as a disk with roomLeft bytes: with 1024 room
// and 3008 bytes asked, it writes 1024 and room drops to 0; the next call fails with ENOSPC.
long scriptedWrite(const std::string& target, int fd, const void* data, size_t size)
{
    const std::string path = pathOfDescriptor(fd);
    if (std::find(script->temporaries.begin(), script->temporaries.end(), path) == script->temporaries.end())
    {
        script->temporaries.push_back(path);
        struct stat info {};
        ::fstat(fd, &info);
        script->seen.push_back(info);
        if (script->firstWrite)
        {
            // Moved out and cleared before it is called, so the callback runs only once even if
            // writes it makes reach this hook.
            auto once = std::move(script->firstWrite);
            script->firstWrite = nullptr;
            once(target, fd);
        }
    }
    // Checked after the path is recorded, so a write that fails for lack of room still lists its
    // temporary file.
    if (script->roomLeft == 0)
    {
        errno = ENOSPC;
        return -1;
    }
    const size_t now = std::min(size, script->roomLeft);
    const ssize_t written = ::write(fd, data, now);
    // SIZE_MAX stands for unlimited room and is never decremented.
    if (written > 0 && script->roomLeft != SIZE_MAX)
        script->roomLeft -= static_cast<size_t>(written);
    return written;
}

// Installs the hook for one scope. The destructor removes the hook before clearing script, so no
// hooked write can run against a null script.
struct ScriptedWrites
{
    explicit ScriptedWrites(HookScript& s)
    {
        script = &s;
        filebytes::setWriteHookForTests(&scriptedWrite);
    }
    ~ScriptedWrites()
    {
        filebytes::setWriteHookForTests(nullptr);
        script = nullptr;
    }
};

// An 8-byte header followed by 3000 bytes, 3008 in all. That is more than the 1024 bytes of room
// in the full-disk test, so that write must fail partway.
const std::string kPicture = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(3000, 'p');
} // namespace

// A new file lands with its exact bytes, as a regular file with one link, and no temporary file
// stays beside it. A second writeFile replaces the first one's content.
TEST(FileWrites, ANewFileIsWrittenWholeBesideNothingElse)
{
    ScratchFolder folder;
    int error = -1;
    EXPECT_EQ(filebytes::writeNewFile(folder.file("kb03d.png"), kPicture.data(), kPicture.size(), error),
              filebytes::NewFile::written);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(contentOf(folder.file("kb03d.png")), kPicture);
    struct stat info {};
    ASSERT_EQ(::lstat(folder.file("kb03d.png").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // A link count of 1 shows that no other name, such as a leftover temporary, still refers to
    // the file.
    EXPECT_EQ(info.st_nlink, 1u);
    EXPECT_EQ(entriesOf(folder.path), std::set<std::string>({ "kb03d.png" }));

    // an empty file too
    EXPECT_EQ(filebytes::writeNewFile(folder.file("empty"), "", 0, error), filebytes::NewFile::written);
    EXPECT_EQ(contentOf(folder.file("empty")), "");

    ASSERT_TRUE(filebytes::writeFile(folder.file("p.pat"), "first"));
    ASSERT_TRUE(filebytes::writeFile(folder.file("p.pat"), "second"));
    EXPECT_EQ(contentOf(folder.file("p.pat")), "second");
    EXPECT_EQ(entriesOf(folder.path), std::set<std::string>({ "kb03d.png", "empty", "p.pat" }));
}

TEST(FileWrites, WhateverHasTheNameOfANewFileIsLeftAsItWas)
{
    struct Case
    {
        const char* what;
        // The lambdas capture nothing, so they convert to this plain function pointer.
        void (*plant)(const ScratchFolder&);
    };
    const Case cases[] = {
        { "a file", [](const ScratchFolder& f) { put(f.file("target"), "the user's own"); } },
        { "a folder", [](const ScratchFolder& f) { ::mkdir(f.file("target").c_str(), 0755); } },
        { "a link to a file", [](const ScratchFolder& f) { (void) ::symlink(f.file("victim").c_str(), f.file("target").c_str()); } },
        { "a dangling link", [](const ScratchFolder& f) { (void) ::symlink(f.file("nowhere").c_str(), f.file("target").c_str()); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh folder, so what one case plants cannot affect the next.
        ScratchFolder folder;
        put(folder.file("victim"), "victim");
        c.plant(folder);
        struct stat before {};
        // lstat is used so that a link's own inode and mode are compared, not its target's.
        ASSERT_EQ(::lstat(folder.file("target").c_str(), &before), 0);

        int error = -1;
        EXPECT_EQ(filebytes::writeNewFile(folder.file("target"), kPicture.data(), kPicture.size(), error),
                  filebytes::NewFile::alreadyThere);
        EXPECT_EQ(error, 0);

        struct stat after {};
        ASSERT_EQ(::lstat(folder.file("target").c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(contentOf(folder.file("victim")), "victim");
        // The dangling link's target must still not exist; writing through that link would have
        // created it.
        EXPECT_FALSE(::access(folder.file("nowhere").c_str(), F_OK) == 0);
        if (S_ISREG(before.st_mode))
        {
            EXPECT_EQ(contentOf(folder.file("target")), "the user's own");
        }
        // nothing written behind a link, no temporary file left
        EXPECT_EQ(entriesOf(folder.path), std::set<std::string>({ "target", "victim" }));
    }
}

TEST(FileWrites, ALinkAtTheOldTemporaryNameIsNeverWrittenThrough)
{
    // "<name>.part~" was the one temporary name of every writer: a link planted there pointed
    // the write at another file
    for (const bool replacing : { false, true })
    {
        SCOPED_TRACE(replacing ? "replacing" : "new file");
        ScratchFolder folder;
        put(folder.file("victim"), "victim");
        // The link sits at the fixed name "<name>.part~". A writer that opened that name would
        // write into victim.
        ASSERT_EQ(::symlink(folder.file("victim").c_str(), folder.file("Gui.ini.part~").c_str()), 0);
        if (replacing)
        {
            put(folder.file("Gui.ini"), "old");
            EXPECT_TRUE(filebytes::writeFile(folder.file("Gui.ini"), "Skin = \"A.zel3skin\"\r\n"));
        }
        else
        {
            int error = 0;
            EXPECT_EQ(filebytes::writeNewFile(folder.file("Gui.ini"), "Skin = \"A.zel3skin\"\r\n", 21, error),
                      filebytes::NewFile::written);
        }
        EXPECT_EQ(contentOf(folder.file("victim")), "victim");
        EXPECT_TRUE(isLinkTo(folder.file("Gui.ini.part~"), folder.file("victim")));
        struct stat info {};
        ASSERT_EQ(::lstat(folder.file("Gui.ini").c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(contentOf(folder.file("Gui.ini")), "Skin = \"A.zel3skin\"\r\n");
        // The planted link is still there, and no temporary file of the writer is left.
        EXPECT_EQ(entriesOf(folder.path), std::set<std::string>({ "Gui.ini", "Gui.ini.part~", "victim" }));
    }
}

TEST(FileWrites, EachWriteHasAFreshTemporaryFileOfItsOwnBesideTheTarget)
{
    ScratchFolder folder;
    HookScript s;
    ScriptedWrites hook(s);
    int error = 0;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(filebytes::writeNewFile(folder.file("pic" + std::to_string(i) + ".png"), "x", 1, error),
                  filebytes::NewFile::written);
    ASSERT_TRUE(filebytes::writeFile(folder.file("pic0.png"), "y"));
    ASSERT_TRUE(filebytes::writeFile(folder.file("pic0.png"), "z"));

    // Three new files plus two replacing writes give five first writes, one per temporary file.
    ASSERT_EQ(s.temporaries.size(), 5u);
    const std::string targets[] = { "pic0.png", "pic1.png", "pic2.png", "pic0.png", "pic0.png" };
    std::set<std::string> names;
    for (size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(s.temporaries[i]);
        const std::string name = nameOf(s.temporaries[i]);
        names.insert(name);
        // "<target>.<eight letters>.part~" in the target's folder
        EXPECT_EQ(s.temporaries[i].substr(0, s.temporaries[i].rfind('/')), folder.path);
        // "." plus eight letters plus ".part~" adds 15 characters. For pic0.png that is 8 + 15 =
        // 23.
        ASSERT_EQ(name.size(), targets[i].size() + 15);
        EXPECT_EQ(name.substr(0, targets[i].size() + 1), targets[i] + ".");
        EXPECT_EQ(name.substr(name.size() - 6), ".part~");
        // a new, empty regular file that nothing else names
        EXPECT_TRUE(S_ISREG(s.seen[i].st_mode));
        // Empty, and with a single link, when first written: the writer made this file itself and
        // did not reuse an existing one.
        EXPECT_EQ(s.seen[i].st_size, 0);
        EXPECT_EQ(s.seen[i].st_nlink, 1u);
    }
    // Five different names: no two writes shared a temporary file, even the three writes to
    // pic0.png.
    EXPECT_EQ(names.size(), 5u);
    EXPECT_EQ(contentOf(folder.file("pic0.png")), "z");
    EXPECT_EQ(entriesOf(folder.path), std::set<std::string>({ "pic0.png", "pic1.png", "pic2.png" }));
}

TEST(FileWrites, TwoWritersAtOnceNeitherTruncatesTheOther)
{
    // The first writer has its temporary file part-written when a second one writes the same
    // target from start to end. A new file: the second's stays, the first leaves it alone. A
    // replacing write: the last one to finish wins, whole.
    for (const bool replacing : { false, true })
    {
        SCOPED_TRACE(replacing ? "replacing" : "new file");
        ScratchFolder folder;
        const std::string target = folder.file("kb03d.png");
        const std::string mine = std::string(4000, 'A');
        const std::string theirs = std::string(3000, 'B');
        HookScript s;
        s.roomLeft = SIZE_MAX;
        bool secondDone = false;
        // Runs inside the first writer's first write. The hook is switched off around the second
        // writer, so its writes are neither recorded nor intercepted, and then switched back on
        // for the rest of the first writer's bytes.
        s.firstWrite = [&](const std::string& path, int fd)
        {
            // our first 1000 bytes are on the disk
            ASSERT_EQ(::write(fd, mine.data(), 1000), 1000);
            filebytes::setWriteHookForTests(nullptr);
            int error = 0;
            if (replacing)
                secondDone = filebytes::writeFile(path, theirs);
            else
                secondDone = filebytes::writeNewFile(path, theirs.data(), theirs.size(), error) == filebytes::NewFile::written;
            filebytes::setWriteHookForTests(&scriptedWrite);
            EXPECT_EQ(contentOf(target), theirs);
            // our temporary file is still ours, as we left it
            struct stat info {};
            ASSERT_EQ(::fstat(fd, &info), 0);
            EXPECT_EQ(info.st_size, 1000);
            EXPECT_EQ(info.st_nlink, 1u);
            EXPECT_EQ(contentOf(pathOfDescriptor(fd)), mine.substr(0, 1000));
        };
        ScriptedWrites hook(s);
        if (replacing)
        {
            // The 3000 bytes left go through the hook after the callback, so the first writer's
            // temporary ends up holding all 4000 bytes of mine.
            EXPECT_TRUE(filebytes::writeFile(target, mine.substr(1000)));
        }
        else
        {
            int error = 0;
            // The second writer created the target first, so the first writer must report
            // alreadyThere and leave theirs in place.
            EXPECT_EQ(filebytes::writeNewFile(target, mine.substr(1000).data(), 3000, error),
                      filebytes::NewFile::alreadyThere);
        }
        EXPECT_TRUE(secondDone);
        // For a replacing write, the first writer finishes last, so its 4000 'A' bytes win whole.
        EXPECT_EQ(contentOf(target), replacing ? mine : theirs);
        // Only the target is left, so both writers removed their temporary files.
        EXPECT_EQ(entriesOf(folder.path), std::set<std::string>({ "kb03d.png" }));
    }
}

TEST(FileWrites, AFullDiskLeavesNoPartOfTheFileAndTheOldOneAsItWas)
{
    for (const bool replacing : { false, true })
    {
        SCOPED_TRACE(replacing ? "replacing" : "new file");
        ScratchFolder folder;
        const std::string target = folder.file("Gui.ini");
        if (replacing)
            put(target, "Skin = \"Old.zel3skin\"\r\n");
        HookScript s;
        // Smaller than kPicture's 3008 bytes, so the write fails partway with ENOSPC.
        s.roomLeft = 1024;   // 1024 bytes go, then ENOSPC
        {
            ScriptedWrites hook(s);
            if (replacing)
            {
                EXPECT_FALSE(filebytes::writeFile(target, kPicture));
            }
            else
            {
                int error = 0;
                EXPECT_EQ(filebytes::writeNewFile(target, kPicture.data(), kPicture.size(), error),
                          filebytes::NewFile::failed);
                EXPECT_EQ(error, ENOSPC);
            }
        }
        // Exactly one temporary file was written, and access must fail on it because it was
        // removed after the failure.
        ASSERT_EQ(s.temporaries.size(), 1u);
        EXPECT_NE(::access(s.temporaries[0].c_str(), F_OK), 0);
        if (replacing)
        {
            EXPECT_EQ(contentOf(target), "Skin = \"Old.zel3skin\"\r\n");
            EXPECT_EQ(entriesOf(folder.path), std::set<std::string>({ "Gui.ini" }));
        }
        else
        {
            EXPECT_EQ(entriesOf(folder.path), std::set<std::string>());
        }
    }
}

TEST(FileWrites, AReplacingWriteReplacesALinkAtTheTargetNotWhatItPointsAt)
{
    ScratchFolder folder;
    put(folder.file("victim"), "victim");
    ASSERT_EQ(::symlink(folder.file("victim").c_str(), folder.file("Gui.ini").c_str()), 0);
    // The link at the target is replaced by a regular file; the file it pointed to keeps its
    // content.
    EXPECT_TRUE(filebytes::writeFile(folder.file("Gui.ini"), "Skin = \"\"\r\n"));
    EXPECT_EQ(contentOf(folder.file("victim")), "victim");
    struct stat info {};
    ASSERT_EQ(::lstat(folder.file("Gui.ini").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(contentOf(folder.file("Gui.ini")), "Skin = \"\"\r\n");
}

TEST(FileWrites, AFolderThatIsNotThereIsAFailureWithItsReason)
{
    ScratchFolder folder;
    int error = 0;
    EXPECT_EQ(filebytes::writeNewFile(folder.file("missing/kb03d.png"), "x", 1, error), filebytes::NewFile::failed);
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(filebytes::writeFile(folder.file("missing/kb03d.png"), "x"));
    // An empty path fails. The error value is not checked for it.
    EXPECT_EQ(filebytes::writeNewFile("", "x", 1, error), filebytes::NewFile::failed);
    EXPECT_FALSE(filebytes::writeFile("", "x"));
    // a folder where a replacing write should go stays a folder
    ASSERT_EQ(::mkdir(folder.file("Gui.ini").c_str(), 0755), 0);
    put(folder.file("Gui.ini/keep"), "keep");
    // A replacing write to a folder's name fails, and the folder and its contents stay.
    EXPECT_FALSE(filebytes::writeFile(folder.file("Gui.ini"), "x"));
    EXPECT_EQ(contentOf(folder.file("Gui.ini/keep")), "keep");
    EXPECT_EQ(entriesOf(folder.path), std::set<std::string>({ "Gui.ini" }));
}
