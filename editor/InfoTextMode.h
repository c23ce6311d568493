#pragma once

// What the status line shows.
enum InfoTextMode : int
{
    kInfoStatus = 0,        // tempo, MIDI mode and sync mode, or the learn text
    kInfoStartup = 10,      // the first tick after the window opens
    kInfoVersion = 11,      // the version text
    kInfoVersionEnd = 12,   // the version text, last few ticks
    kInfoMessage = 100      // a message that stays for a number of ticks
};
