#include "FileBytes.h"

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filebytes
{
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
    if (path.empty())
        return false;
    const std::string temporary = path + ".part~";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0)
        ok = false;
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0)
        ok = false;
    if (! ok)
        std::remove(temporary.c_str());
    return ok;
}
}
