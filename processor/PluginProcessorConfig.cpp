// "Config.ini": the start-up settings read once by the constructor.
#include "PluginProcessor.h"

#include "ConfigScanner.h"

#include <cstring>
#include <string>

// Always returns true: a missing name, an unreadable file or an unknown key leaves every setting
// as it was.
bool PluginProcessor::readConfigFile(const char* fileName)
{
    if (fileName == nullptr)
        return true;

    // The name is appended to dataFolder as it stands; no separator is added between them.
    const std::string path = std::string(dataFolder) + fileName;
    std::string contents;
    if (! ConfigScanner::loadFile(path.c_str(), contents))
        return true;

    ConfigScanner scanner(std::move(contents));
    ConfigScanner::Token key, value;
    for (;;)
    {
        const auto entry = scanner.nextEntry(key, value);
        if (entry == ConfigScanner::Entry::End)
            break;
        if (entry != ConfigScanner::Entry::KeyValue)
            continue;

        // Keys are compared exactly, case included; a key given twice keeps its last value.
        if (std::strcmp(key, "LockToPresetLengths") == 0)
            LockToPresetLengths = ConfigScanner::parseInteger(value);
        else if (std::strcmp(key, "EmulationEngine") == 0)
            EmulationEngine = ConfigScanner::parseInteger(value);
        else if (std::strcmp(key, "ProgrammingMode") == 0)
            ProgrammingMode = ConfigScanner::parseInteger(value);
    }
    return true;
}
