#pragma once

#include <juce_core/juce_core.h>

// The temporary documents folder of the test run and the data folder inside it
// ("Quarnix/ZEL3x"), where processors built by the tests look for "Config.ini".
juce::File testDocumentsFolder();
juce::File testDataFolder();
