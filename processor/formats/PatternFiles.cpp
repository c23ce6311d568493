// Pattern's file operations: the pattern text file and the Reason patch export.
#include "Pattern.h"

#include "FileBytes.h"
#include "PatternHeaderValues.h"
#include "PatternTextFormat.h"

bool Pattern::readTextFile(const char* path, PatternHeaderValues* values)
{
    std::vector<char> bytes;
    if (path == nullptr || ! filebytes::readFile(path, bytes))
        return false;
    // another kind of file (a WAV chosen by mistake) would fill the pattern with junk
    if (! patterntext::isPatternText(bytes.data(), bytes.size()))
        return false;
    patterntext::readPatternText(bytes.data(), bytes.size(), *this, values);
    return true;
}

bool Pattern::writeTextFile(const char* path, const PatternHeaderValues* values) const
{
    if (path == nullptr || *path == '\0')
        return false;
    return filebytes::writeFile(path, patterntext::writePatternText(*this, values));
}

bool Pattern::exportRepatch(const char* path, const PatternHeaderValues* values) const
{
    if (path == nullptr || *path == '\0')
        return false;
    return filebytes::writeFile(path, patterntext::writeRepatchText(*this, values));
}
