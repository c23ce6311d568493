// Test entry: the framework's message manager runs on the test thread, as in a host. The
// plug-in finds its data folder under the user's documents folder; the run gets a home folder
// of its own, so that the editors it opens install their first-start files there.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const juce::File home = juce::File::createTempFile("zel3x-host-home");
    home.createDirectory();
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv("XDG_CONFIG_HOME", home.getChildFile(".config").getFullPathName().toRawUTF8(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI framework;
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}
