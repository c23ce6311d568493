// Test entry of the processor and panel tests: the framework's message manager exists for the
// whole run, as it does in a host, and every processor and editor built by the tests finds its
// data folder in a temporary folder instead of the user's documents folder.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "DataFolderLocator.h"
#include "TestDataFolder.h"

juce::File testDocumentsFolder()
{
    static const juce::File folder = juce::File::createTempFile("zel3x-documents");
    return folder;
}

juce::File testDataFolder()
{
    return testDocumentsFolder().getChildFile("Quarnix/ZEL3x");
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI framework;

    testDataFolder().createDirectory();
    const DataFolderLocator::Sources sources { juce::File(), juce::File(), testDocumentsFolder() };
    DataFolderLocator::setSourcesOverride(&sources);

    const int result = RUN_ALL_TESTS();

    DataFolderLocator::setSourcesOverride(nullptr);
    testDocumentsFolder().deleteRecursively();
    return result;
}
