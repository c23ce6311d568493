/*
 * Runs the about box from one frame counter: each tick repaints, shrinks the drag offset and
 * advances the counter, and paint derives the fade and the scroll position from that counter. The
 * logo and version line fade in over the first ten ticks, while the credits start 150 units down
 * and rise one pixel per tick, shifted by the drag offset. A press clears the editor's about flag,
 * and a drag pushes the offset, which then decays back toward zero.
 */
#include "CSplashView.h"

#include "PluginEditor.h"
#include "ViewTypeface.h"

#include <algorithm>

const char* const CSplashView::kVersionText = "Version: 3.3.2.6  PC 64-bit ";

const char* const CSplashView::kCreditsText =
    "ZEL3x\n"
    "bass synthesiser and step sequencer\n"
    "made by Quarnix\n"
    "\n"
    "Design: Quarnix\n"
    "Voice and filter DSP: Quarnix\n"
    "Panel and vector views: Quarnix\n"
    "\n"
    "Built with JUCE\n"
    "\n"
    "Free software under the\n"
    "GNU General Public License v3\n"
    "\n"
    "Thanks for playing!";

CSplashView::CSplashView(juce::Image* image, PluginEditor* owner) : MyCustomDisplay(image, owner)
{
    frameCounter = 0;
}

CSplashView::~CSplashView() = default;

void CSplashView::tick(bool)
{
    // the editor ticks the box only while it is open
    repaint();
    // The drag offset decays by a tenth per tick (40, 36, 32.4, …), so credits pushed by a drag
    // ease back to where the steady scroll puts them.
    creditsOffset *= 0.9f;
    frameCounter += 1;
}

int CSplashView::creditsBaseline() const
{
    // At scale 1, tick 30 and offset 0 this gives 120. The float is clamped before conversion so a
    // long-running counter or a large drag offset cannot push the int cast out of range.
    const float y = 150.0f * scale - static_cast<float>(frameCounter) - creditsOffset;
    return static_cast<int>(juce::jlimit(-1.0e6f, 1.0e6f, y));
}

void CSplashView::paint(juce::Graphics& g)
{
    const float s = scale;
    // The fade reaches full at tick 10; at tick 5 it is 0.5, giving an alpha of 127.
    const float fade = std::min(static_cast<float>(frameCounter) / 10.0f, 1.0f);
    const auto alpha = static_cast<juce::uint8>(static_cast<int>(255.0f * std::max(fade, 0.0f)));

    // the logo fades in; nothing else fills the background
    if (background != nullptr && background->isValid())
    {
        g.setColour(juce::Colour(static_cast<juce::uint8>(0x64), static_cast<juce::uint8>(0x64),
                                 static_cast<juce::uint8>(0x64), alpha));
        // The logo is drawn at half its pixel size times scale and shifted up 6 units, with the
        // current colour's alpha as its opacity.
        g.drawImage(*background, 0, static_cast<int>(-6.0f * s),
                    static_cast<int>(static_cast<float>(background->getWidth()) * 0.5f * s),
                    static_cast<int>(static_cast<float>(background->getHeight()) * 0.5f * s), 0, 0,
                    background->getWidth(), background->getHeight());
    }

    g.setColour(juce::Colour(static_cast<juce::uint8>(140), static_cast<juce::uint8>(140),
                             static_cast<juce::uint8>(140), alpha));
    g.setFont(10.0f * s);
    drawWholeText(g, kVersionText,
                  juce::Rectangle<int>(static_cast<int>(85.0f * s), static_cast<int>(121.0f * s),
                                       static_cast<int>(171.0f * s), static_cast<int>(16.0f * s))
                      .toFloat(),
                  juce::Justification::topRight);

    // the credits rise one pixel per tick from just below the box
    g.setColour(juce::Colour(0xFFEBF5FFu));
    g.setFont(16.0f * s);
    // Only the first line's baseline is given; the following lines are laid out below it, each
    // centred in a 400-unit-wide column starting at x 280.
    g.drawMultiLineText(kCreditsText, static_cast<int>(280.0f * s), creditsBaseline(), static_cast<int>(400.0f * s),
                        juce::Justification::centred);
}

void CSplashView::mouseDown(const juce::MouseEvent&)
{
    // the editor's next tick closes the box
    if (editor != nullptr)
        editor->aboutFlag = 0;
}

void CSplashView::mouseDrag(const juce::MouseEvent& e)
{
    // a quarter of the whole distance from the press, at every event
    creditsOffset -= static_cast<float>(e.y - e.getMouseDownY()) * 0.25f;
}
