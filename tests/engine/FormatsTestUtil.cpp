/*
 * Creates a uniquely named temporary folder for a test and deletes it, with everything inside, on
 * destruction.
 */
#include "FormatsTestUtil.h"

#include <cstdlib>
#include <filesystem>

ScratchFolder::ScratchFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zel3x-formats-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp fills the XXXXXX in place.
    if (mkdtemp(name.data()) != nullptr)
        path = name.data();
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    if (! path.empty())
        std::filesystem::remove_all(path, ignored);
}
