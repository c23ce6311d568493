#pragma once
// A home folder of the test's own for as long as the object lives: HOME points at a fresh
// temporary folder and the XDG variables that name the user's folders are unset (a test sets
// them itself); everything is put back afterwards.
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

class ScopedHome
{
public:
    ScopedHome()
    {
        for (const char* name : { "HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR" })
        {
            const char* value = std::getenv(name);
            saved.push_back({ name, value != nullptr ? std::optional<std::string>(value) : std::nullopt });
        }
        folder.createDirectory();
        ::setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_DOCUMENTS_DIR");
    }
    ~ScopedHome()
    {
        for (const auto& [name, value] : saved)
        {
            if (value.has_value())
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        folder.deleteRecursively();
    }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

    static void set(const char* name, const juce::String& value) { ::setenv(name, value.toRawUTF8(), 1); }

    const juce::File& path() const { return folder; }
    juce::File child(const char* relative) const { return folder.getChildFile(relative); }
    juce::File userDirs() const { return child(".config/user-dirs.dirs"); }

private:
    struct Variable
    {
        std::string name;
        std::optional<std::string> value;
    };
    std::vector<Variable> saved;
    const juce::File folder { juce::File::createTempFile("zel3x-home") };
};
