#include "FileBytes.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filebytes
{
namespace
{
std::atomic<WriteHook> writeHook { nullptr };

// Eight letters for a temporary file's name: different for every call in this process, and
// unlikely to be met by another process.
std::string randomLetters()
{
    static std::atomic<uint64_t> calls { 0 };
    uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits))
    {
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        bits = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 30)
             ^ (static_cast<uint64_t>(::getpid()) << 44);
    }
    bits += (calls.fetch_add(1) + 1) * 0x9E3779B97F4A7C15ull;
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz012345";
    std::string letters(8, 'a');
    for (char& c : letters)
    {
        c = kLetters[bits & 31u];
        bits >>= 5;
    }
    return letters;
}

// Writes every byte to fd, going on after partial writes; false with errno set when the
// system refuses one (a full disk gives ENOSPC here or when the file is synced).
bool writeAll(const std::string& target, int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        const WriteHook hook = writeHook.load();
        const ssize_t written = hook != nullptr ? static_cast<ssize_t>(hook(target, fd, bytes, size))
                                                : ::write(fd, bytes, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0)
        {
            errno = ENOSPC;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Writes the bytes, synced, to a new temporary file beside path, named temporary. The file
// is made by this call: O_EXCL refuses any name that exists (a link too, wherever it points),
// so a taken name just means another try with other letters. False with error set (and no
// temporary file left) when it fails.
bool writeTemporary(const std::string& path, const void* data, size_t size, mode_t mode, std::string& temporary,
                    int& error)
{
    error = 0;
    if (path.empty() || path.back() == '/')
    {
        error = EINVAL;
        return false;
    }
    int fd = -1;
    for (int attempt = 0; attempt < 64 && fd < 0; ++attempt)
    {
        temporary = path + "." + randomLetters() + ".part~";
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
    {
        error = errno;
        return false;
    }
    if (! writeAll(path, fd, data, size) || ::fsync(fd) != 0)
    {
        error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }
    if (::close(fd) != 0)
    {
        error = errno;
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}
} // namespace

bool isRegularFile(const std::string& path)
{
    struct stat info {};
    return ! path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::FILE* openRegularFile(const std::string& path)
{
    if (! isRegularFile(path))
        return nullptr;
    // O_NONBLOCK: a FIFO put in the file's place since the check must not hold us here
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || ! S_ISREG(info.st_mode))
    {
        ::close(fd);
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr)
        ::close(fd);
    return file;
}

bool readFile(const std::string& path, std::vector<char>& out, size_t maxBytes)
{
    out.clear();
    if (path.empty())
        return false;
    std::FILE* file = openRegularFile(path);
    if (file == nullptr)
        return false;
    bool ok = true;
    char chunk[8192];
    for (;;)
    {
        const size_t got = std::fread(chunk, 1, sizeof(chunk), file);
        if (got > 0)
        {
            if (out.size() + got > maxBytes)
            {
                ok = false;
                break;
            }
            out.insert(out.end(), chunk, chunk + got);
        }
        if (got < sizeof(chunk))
        {
            if (std::ferror(file))
                ok = false;
            break;
        }
    }
    std::fclose(file);
    if (! ok)
        out.clear();
    return ok;
}

bool writeFile(const std::string& path, const std::string& bytes)
{
    int error = 0;
    std::string temporary;
    if (! writeTemporary(path, bytes.data(), bytes.size(), 0666, temporary, error))
        return false;
    if (std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temporary.c_str());
    return false;
}

NewFile writeNewFile(const std::string& path, const void* data, size_t size, int& error)
{
    error = 0;
    struct stat info {};
    if (! path.empty() && ::lstat(path.c_str(), &info) == 0)
        return NewFile::alreadyThere;

    std::string temporary;
    if (! writeTemporary(path, data, size, 0644, temporary, error))
        return NewFile::failed;

    // RENAME_NOREPLACE refuses a name that is taken, whatever stands there
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return NewFile::written;
    error = errno;

    // a file system without it: a second name for the file is refused the same way
    if (error == EINVAL || error == ENOSYS)
    {
        if (::link(temporary.c_str(), path.c_str()) == 0)
        {
            ::unlink(temporary.c_str());
            return NewFile::written;
        }
        error = errno;

        // one without hard links either: only a look just before the move is left
        if ((error == EPERM || error == ENOSYS || error == EOPNOTSUPP) && ::lstat(path.c_str(), &info) != 0)
        {
            if (std::rename(temporary.c_str(), path.c_str()) == 0)
                return NewFile::written;
            error = errno;
        }
    }

    ::unlink(temporary.c_str());
    if (error == EEXIST || ::lstat(path.c_str(), &info) == 0)
    {
        error = 0;
        return NewFile::alreadyThere;
    }
    return NewFile::failed;
}

void setWriteHookForTests(WriteHook hook)
{
    writeHook.store(hook);
}
}
