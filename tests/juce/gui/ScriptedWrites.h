#pragma once

// Writes of whole files (the default skin's install, "Gui.ini") as a test scripts them: the disk
// runs full while chosen files are written, or another writer runs to its end while one file
// is half written. Nothing depends on timing: everything happens inside the write call.

#include "FileBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace scriptedwrites
{
struct Script
{
    // Files (by name) for which the disk is full: each gets roomBytes into its temporary file,
    // then every write fails with ENOSPC.
    std::set<std::string> fullFor;
    size_t roomBytes = 512;

    // The first write of the file of this name puts half its bytes on the disk, then runs
    // interlude (with the writes unscripted), then goes on.
    std::string interludeAt;
    std::function<void(int fd)> interlude;

    // Every temporary file written, in order, and what it was at its first write.
    std::vector<std::string> temporaries;
    std::vector<struct stat> firstSeen;
};

inline Script*& current()
{
    static Script* script = nullptr;
    return script;
}

inline std::string pathOfDescriptor(int fd)
{
    char buffer[PATH_MAX] = {};
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buffer, sizeof buffer - 1);
    return n >= 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

inline long scriptedWrite(const std::string& target, int fd, const void* data, size_t size)
{
    Script& s = *current();
    const std::string temporary = pathOfDescriptor(fd);
    const bool first = std::find(s.temporaries.begin(), s.temporaries.end(), temporary) == s.temporaries.end();
    if (first)
    {
        s.temporaries.push_back(temporary);
        struct stat info {};
        ::fstat(fd, &info);
        s.firstSeen.push_back(info);
    }
    const std::string name = target.substr(target.rfind('/') + 1);

    if (s.fullFor.count(name) != 0)
    {
        const off_t done = ::lseek(fd, 0, SEEK_CUR);
        if (done < 0 || static_cast<size_t>(done) >= s.roomBytes)
        {
            errno = ENOSPC;
            return -1;
        }
        size = std::min(size, s.roomBytes - static_cast<size_t>(done));
    }

    if (first && name == s.interludeAt && s.interlude)
    {
        const ssize_t written = ::write(fd, data, std::max<size_t>(1, size / 2));
        auto interlude = std::move(s.interlude);
        s.interlude = nullptr;
        filebytes::setWriteHookForTests(nullptr);
        interlude(fd);
        filebytes::setWriteHookForTests(&scriptedWrite);
        return written;
    }
    return ::write(fd, data, size);
}

// Scripts every whole-file write while it lives.
class Scripted
{
public:
    explicit Scripted(Script& script)
    {
        current() = &script;
        filebytes::setWriteHookForTests(&scriptedWrite);
    }
    ~Scripted()
    {
        filebytes::setWriteHookForTests(nullptr);
        current() = nullptr;
    }
    Scripted(const Scripted&) = delete;
    Scripted& operator=(const Scripted&) = delete;
};

// True when nothing has the name any more (not even a dangling link).
inline bool gone(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}
} // namespace scriptedwrites
