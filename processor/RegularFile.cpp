/*
 * Reads a file's bytes into a memory block, only when it is a regular file. One helper serves both
 * public readers: it opens the file, measures the opened stream, and either refuses a file over
 * the limit or keeps its first maxBytes bytes.
 */
#include "RegularFile.h"

#include "FileBytes.h"

#include <cstdio>

#include <sys/stat.h>

namespace regularfile
{
namespace
{
bool readFrom(const juce::File& file, juce::MemoryBlock& out, size_t maxBytes, bool cutAtLimit)
{
    out.reset();
    if (file == juce::File())
        return false;
    std::FILE* stream = filebytes::openRegularFile(file.getFullPathName().toStdString());
    if (stream == nullptr)
        return false;
    struct stat info {};
    bool ok = ::fstat(::fileno(stream), &info) == 0 && info.st_size >= 0;
    size_t length = ok ? static_cast<size_t>(info.st_size) : 0;
    // Example with maxBytes 10 and a 25-byte file: read fails, while readStart reads the first 10
    // bytes.
    if (ok && length > maxBytes)
    {
        ok = cutAtLimit;
        length = maxBytes;
    }
    if (ok && length > 0)
    {
        out.setSize(length);
        // a file that shrank since it was measured gives what it still holds
        const size_t got = std::fread(out.getData(), 1, length, stream);
        ok = ! std::ferror(stream);
        out.setSize(got);
    }
    std::fclose(stream);
    // Any failure leaves out empty.
    if (! ok)
        out.reset();
    return ok;
}
} // namespace

bool isRegular(const juce::File& file)
{
    return file != juce::File() && filebytes::isRegularFile(file.getFullPathName().toStdString());
}

bool read(const juce::File& file, juce::MemoryBlock& out, size_t maxBytes)
{
    return readFrom(file, out, maxBytes, false);
}

bool readStart(const juce::File& file, juce::MemoryBlock& out, size_t maxBytes)
{
    return readFrom(file, out, maxBytes, true);
}
} // namespace regularfile
