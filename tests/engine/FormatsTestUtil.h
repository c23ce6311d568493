#pragma once

#include "FileBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef ZEL3X_FIXTURE_DIR
#define ZEL3X_FIXTURE_DIR "tests/fixtures"
#endif

// Reads a fixture file of tests/fixtures; fails the test when it is missing.
inline std::vector<char> fixtureBytes(const std::string& relativePath)
{
    std::vector<char> bytes;
    const bool ok = filebytes::readFile(std::string(ZEL3X_FIXTURE_DIR) + "/" + relativePath, bytes);
    EXPECT_TRUE(ok) << "missing fixture " << relativePath;
    return bytes;
}

inline std::string fixturePath(const std::string& relativePath)
{
    return std::string(ZEL3X_FIXTURE_DIR) + "/" + relativePath;
}

// A scratch folder under the system's temporary folder, emptied when the test ends.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();
    std::string file(const std::string& name) const { return path + "/" + name; }
    std::string path;
};
