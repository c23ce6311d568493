#include "FileBytes.h"

#include <cstdio>

namespace filebytes
{
bool readFile(const std::string& path, std::vector<char>& out, size_t maxBytes)
{
    out.clear();
    if (path.empty())
        return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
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
