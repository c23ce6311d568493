/*
 * Builds the effect panel as five knob-and-caption pairs laid out left to right in panel units,
 * each caption centred beneath its knob.
 */
#include "CFXView.h"

CFXView::CFXView(juce::Image* image, PluginEditor* owner) : MyCustomDisplay(image, owner)
{
    // knob ids are even, each caption's id follows its knob's
    struct Entry
    {
        int id;
        const char* knob;
        const char* caption;
    };
    static const Entry kEntries[] = {
        { 200, "Shuffle", "PATTERN SHUFFLE" },
        { 202, "Drive", "Filter Drive" },
        { 204, "Hipass", "Hipass" },
        { 206, "Distort", "Distort" },
        { 208, "Mode", "Mode" },
    };
    // Knobs start at x 61 and sit 110 apart, so the fifth is at 501; a caption starts 25 left of
    // its 50-wide knob and is 100 wide, so both share the centre x + 25.
    float x = 61.0f;
    for (const Entry& entry : kEntries)
    {
        addControl(entry.id, kControlKnob, x, 30.0f, 50.0f, 50.0f, entry.knob, 0.0f);
        addControl(entry.id + 1, kControlCentredText, x - 25.0f, 88.0f, 100.0f, 14.0f, entry.caption, 0.0f);
        x += 110.0f;
    }
}

CFXView::~CFXView() = default;
