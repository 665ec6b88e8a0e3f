#include "app/DispatchMessages.h"
#include "e2e/XTestPointer.h"
#include "ui/cues/CueListToolItem.h"
#include "ui/cues/CuelistToolbar.h"
#include "ui/look/TarnwickLookAndFeel.h"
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

namespace
{
    /** The program's look, keeping the text of the tip it last painted: what the user reads. */
    struct TipReadingLook  : public TarnwickLookAndFeel
    {
        void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override
        {
            painted = text;
            TarnwickLookAndFeel::drawTooltip (g, text, width, height);
        }

        juce::String firstLinePainted() const      { return painted.upToFirstOccurrenceOf ("\n", false, false); }

        juce::String painted;
    };
}

// The user moves the pointer from icon to icon, stops on each and reads the tip: it is the tip of the
// icon under the pointer, in the toolbar's order. The tip stands where the framework puts it, beside the
// pointer and clear of it: to its right in the screen's left half, to its left in the right half.
TEST (CuelistToolbarTooltip, TheTipReadAfterEachStopIsThatOfTheIconUnderThePointer)
{
    vadozurev::e2e::XTestPointer pointer;
    ASSERT_TRUE (pointer.isOpen());

    // The toolbar's items from left to right: each one's type and the first line of its tip.
    const std::pair<int, const char*> order[] =
    {
        { 16, "Drag to create a Cue Group" },              { 18, "Drag to create a Global Snapshot Cue" },
        { 17, "Drag to create a Plugin Snapshot Cue" },    { 25, "Drag to create a Midi Mute Cue" },
        { 24, "Drag to create a Midi Patch Cue" },         { 23, "Drag to create a Midi Send Cue" },
        { 34, "Drag to create a OSC Send Cue" },           { 19, "Drag to create a Route Cue" },
        { 20, "Drag to create a Gain Cue" },               { 21, "Drag to create a Plugin State Cue" },
        { 22, "Drag to create a Tempo Cue" },              { 30, "Drag to create a Controller Map Cue" },
        { 29, "Drag to create a ViewSet Cue" },            { 28, "Drag to create a Workspace Cue" },
        { 31, "Drag to create an Audio Cue" },             { 32, "Drag to create an Stop Audio Cue" },
        { 33, "Drag to create an Audio Fade Cue" },        { 27, "Drag to create a Comment Cue" },
        { 26, "Drag to create a Cue List Cue" },
    };

    // Left to right, then jumps back and forth, as a user looking for a type goes.
    juce::Array<int> stops;

    for (int i = 0; i < (int) std::size (order); ++i)
        stops.add (i);

    stops.addArray ({ 12, 4, 12, 0, 18, 5 });

    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;

    for (auto inRightHalf : { false, true })
    {
        SCOPED_TRACE (inRightHalf ? "in the screen's right half" : "in its left half");

        ToolbarHost host;
        host.setTopLeftPosition (inRightHalf ? screen.getRight() - host.getWidth() - 10 : screen.getX() + 10, screen.getY() + 100);
        ASSERT_EQ (host.getScreenBounds().getX() > screen.getCentreX(), inRightHalf);
        host.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        host.setVisible (true);
        host.toFront (true);

        TipReadingLook look;
        SelfClearingTooltipWindow tooltip;     // the program's own delay
        tooltip.setLookAndFeel (&look);
        ASSERT_TRUE (dispatchMessagesUntil ([&] { return host.isShowing() && juce::Process::isForegroundProcess(); }, 20000));
        ASSERT_EQ (host.toolbar.getNumItems(), (int) std::size (order));

        for (auto index : stops)
        {
            auto* item = host.toolbar.getItemComponent (index);
            ASSERT_NE (item, nullptr) << index;
            ASSERT_EQ (item->getItemId(), order[index].first) << "toolbar order";
            const juce::String expected (order[index].second);
            const auto itemArea = item->getScreenBounds();

            const auto pointed = itemArea.getCentre();
            pointer.moveTo (pointed.toFloat());
            pointer.flush();

            EXPECT_TRUE (dispatchMessagesUntil ([&] { return tooltip.isVisible() && look.firstLinePainted() == expected; }, 10000))
                << "the pointer on item " << index << " (" << item->getName() << ") shows the tip \"" << look.firstLinePainted() << "\"";

            const auto tip = tooltip.getScreenBounds();
            EXPECT_TRUE (pointed.x > screen.getCentreX() ? tip.getRight() < pointed.x : tip.getX() > pointed.x)
                << "the tip of item " << index << " spans x " << tip.getX() << " to " << tip.getRight()
                << ", the pointer at x " << pointed.x;
        }

        tooltip.setLookAndFeel (nullptr);
        pointer.moveTo ({ 5.0f, 5.0f });
        pointer.flush();
        ASSERT_TRUE (dispatchMessagesUntil ([&] { return ! tooltip.isVisible(); }, 20000));
    }
}
