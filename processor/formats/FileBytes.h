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

// Writes bytes to path, replacing the file. The bytes go to a temporary file beside it that
// is renamed over the target only once everything was written, so a failed write leaves the
// old file as it was. False when nothing could be written.
bool writeFile(const std::string& path, const std::string& bytes);
}
