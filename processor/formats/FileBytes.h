#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Whole-file reads and writes for the small file formats. Every format parses from and
// writes to memory; these two are the only places that touch the file system.
namespace filebytes
{
// The largest file any of our formats accepts (pattern banks and song files are far smaller).
constexpr size_t kMaxFileBytes = 16u * 1024u * 1024u;

// True when path names a regular file (links followed). FIFOs, devices, sockets and folders
// are never read: opening or reading one can block for ever or never end.
bool isRegularFile(const std::string& path);

// Opens path for reading in binary mode only when it is a regular file; nullptr otherwise.
// Opening never blocks, and the check is made on the opened file itself, so a file swapped
// for a FIFO between a check and the open is refused too.
std::FILE* openRegularFile(const std::string& path);

// Reads the whole file. False when it is not a regular file, cannot be opened, cannot be read or is larger than
// maxBytes; out is then empty.
bool readFile(const std::string& path, std::vector<char>& out, size_t maxBytes = kMaxFileBytes);

// Every write below goes first to a temporary file of its own beside the target
// ("<name>.<random letters>.part~"), created by that call alone: a name that is taken (another
// writer's temporary file, a link planted there) is never opened, so nothing is written through
// a link or into someone else's file. The target appears only once every byte is on the disk;
// a temporary file that failed is removed.

// Writes bytes to path, replacing the file (a link at path is replaced, not written through).
// A failed write leaves the old file as it was. False when nothing could be written.
bool writeFile(const std::string& path, const std::string& bytes);

enum class NewFile
{
    written,       // path now holds the bytes
    alreadyThere,  // something had the name (a file, a folder, a link), also one that came
                   // while we wrote: it was left as it was
    failed         // nothing was written; error tells why (an errno value)
};

// Writes bytes to path only when nothing has that name yet, never replacing what another
// writer puts there in the meantime.
NewFile writeNewFile(const std::string& path, const void* data, size_t size, int& error);

// For tests: when set, every write of the functions above goes through hook instead of
// write(2), with the path of the file being written (e.g. to run out of room part-way). The
// hook returns what write(2) would and sets errno. nullptr restores write(2).
using WriteHook = long (*)(const std::string& targetPath, int fd, const void* data, size_t size);
void setWriteHookForTests(WriteHook hook);
}
