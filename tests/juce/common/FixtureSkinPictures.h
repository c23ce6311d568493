#pragma once
// The pictures the ZEL2 fixture skin ("Fixture.skn") names: file name, frame size and number of
// frames in the strip. Tests that put stand-ins in place draw them at these sizes or smaller.
struct FixtureSkinPicture
{
    const char* name;
    int w;
    int h;
    int frames;
};

inline constexpr FixtureSkinPicture kFixtureSkinPictures[] = {
    { "back.png", 40, 20, 1 }, { "knob.png", 8, 8, 64 }, { "toggle.png", 8, 8, 2 }, { "rocker.png", 8, 16, 3 },
    { "illu.png", 8, 8, 4 },   { "lamp.png", 8, 8, 2 },  { "digits.png", 6, 10, 10 },
};
