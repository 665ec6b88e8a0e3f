#include "app/DispatchMessages.h"
#include "e2e/XTestPointer.h"
#include "ui/cues/CueListToolItem.h"
#include "ui/cues/CuelistToolbar.h"
#include "ui/shell/SelfClearingTooltipWindow.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

using velmora::test::dispatchMessagesUntil;

namespace
{
    const auto hostBackground = juce::Colours::black;

    /** A window of its own with the cue type toolbar along its top and plain room below for the tips. */
    struct ToolbarHost  : public juce::Component
    {
        ToolbarHost()
        {
            setOpaque (true);
            addAndMakeVisible (toolbar);
            setBounds (100, 100, 900, 500);
        }

        void paint (juce::Graphics& g) override     { g.fillAll (hostBackground); }
        void resized() override                     { toolbar.setBounds (0, 0, getWidth(), 40); }

        juce::Component* findItem (const juce::String& name)
        {
            for (auto* child : toolbar.getChildren())
                if (child->getName() == name)
                    return child;

            return nullptr;
        }

        CuelistToolbar toolbar;
    };

    /** The screen's pixels inside the area (screen coordinates) but outside the excluded one that have
        the tooltip's fill colour, read from the root window: what the X server shows, whichever
        window drew it. */
    int countTipPixelsOutside (juce::Rectangle<int> area, juce::Rectangle<int> excluded, juce::Colour tipFill)
    {
        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return -1;

        auto* image = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                                 (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), AllPlanes, ZPixmap);
        int count = image == nullptr ? -1 : 0;

        for (int y = 0; image != nullptr && y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                if (! excluded.contains (area.getX() + x, area.getY() + y)
                    && juce::Colour ((juce::uint32) (XGetPixel (image, x, y) | 0xff000000)) == tipFill)
                    ++count;

        if (image != nullptr)
            XDestroyImage (image);

        XCloseDisplay (display);
        return count;
    }
}

// Without a compositor the X server keeps whatever was last drawn where a tip no longer covers, until
// the window under it paints there again. The pointer is moved once and then held still, as a user
// reading the next tip does: no later event may be what finally clears the old tip.
TEST (CuelistToolbarTooltip, TheTipLeftBehindIsClearedFromTheScreenWithThePointerHeldStill)
{
    vadozurev::e2e::XTestPointer pointer;
    ASSERT_TRUE (pointer.isOpen());

    ToolbarHost host;
    host.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    host.setVisible (true);
    host.toFront (true);

    auto tooltip = std::make_unique<SelfClearingTooltipWindow> (nullptr, 50);
    const auto tipFill = tooltip->findColour (juce::TooltipWindow::backgroundColourId).withAlpha (1.0f);
    ASSERT_NE (tipFill, hostBackground);

    ASSERT_TRUE (dispatchMessagesUntil ([&] { return host.isShowing() && juce::Process::isForegroundProcess(); }, 20000));

    auto* longItem = host.findItem ("Gain Cue");
    auto* shortItem = host.findItem ("Midi Send");
    ASSERT_NE (longItem, nullptr);
    ASSERT_NE (shortItem, nullptr);
    const auto awayFromTheToolbar = host.getScreenBounds().getCentre().toFloat().translated (0.0f, 150.0f);

    enum class Then { pointAtAShorterTip, leaveTheToolbar, closeTheTipWindow };

    const std::pair<const char*, Then> cases[] =
    {
        { "along the toolbar to a shorter tip",            Then::pointAtAShorterTip },
        { "off the toolbar, where no tip shows",           Then::leaveTheToolbar },
        { "tips turned off while one shows",               Then::closeTheTipWindow },
    };

    for (const auto& [name, then] : cases)
    {
        SCOPED_TRACE (name);

        if (tooltip == nullptr)
            tooltip = std::make_unique<SelfClearingTooltipWindow> (nullptr, 50);

        pointer.moveTo (longItem->getScreenBounds().getCentre().toFloat());
        pointer.flush();
        ASSERT_TRUE (dispatchMessagesUntil ([&] { return tooltip->isVisible() && tooltip->isOnDesktop(); }, 20000));
        const auto longTipArea = tooltip->getScreenBounds();
        ASSERT_TRUE (host.getScreenBounds().contains (longTipArea));
        ASSERT_TRUE (dispatchMessagesUntil ([&] { return countTipPixelsOutside (longTipArea, {}, tipFill) > 0; }, 5000))
            << "the first tip is on screen";

        juce::Rectangle<int> nextTipArea;

        switch (then)
        {
            case Then::pointAtAShorterTip:
                pointer.moveTo (shortItem->getScreenBounds().getCentre().toFloat());
                pointer.flush();
                ASSERT_TRUE (dispatchMessagesUntil ([&] { return tooltip->isVisible() && tooltip->getScreenBounds() != longTipArea; },
                                                    20000));
                nextTipArea = tooltip->getScreenBounds();
                ASSERT_FALSE (nextTipArea.contains (longTipArea)) << "the second tip must leave some of the first one's area";
                break;

            case Then::leaveTheToolbar:
                pointer.moveTo (awayFromTheToolbar);
                pointer.flush();
                ASSERT_TRUE (dispatchMessagesUntil ([&] { return ! tooltip->isVisible(); }, 20000));
                break;

            case Then::closeTheTipWindow:
                tooltip.reset();
                break;
        }

        // Repaints follow asynchronously: wait for the screen to settle rather than for a set time.
        int leftOver = -1;
        EXPECT_TRUE (dispatchMessagesUntil ([&]
                                            {
                                                leftOver = countTipPixelsOutside (longTipArea, nextTipArea, tipFill);
                                                return leftOver == 0;
                                            }, 5000))
            << leftOver << " pixels of the previous tip remain";

        // A new tip is painted where its window says it is.
        if (! nextTipArea.isEmpty())
            EXPECT_TRUE (dispatchMessagesUntil ([&]
                                                {
                                                    const auto shown = countTipPixelsOutside (nextTipArea, {}, tipFill);
                                                    return shown > nextTipArea.getWidth() * nextTipArea.getHeight() / 2;
                                                }, 5000));

        // Off the toolbar, so that the next case starts without a tip.
        pointer.moveTo (awayFromTheToolbar);
        pointer.flush();
        ASSERT_TRUE (dispatchMessagesUntil ([&] { return tooltip == nullptr || ! tooltip->isVisible(); }, 20000));
    }

    pointer.moveTo ({ 5.0f, 5.0f });
    pointer.flush();
}
