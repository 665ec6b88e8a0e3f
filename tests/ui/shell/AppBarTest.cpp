/*
 * Lays out, paints and clicks the app bar of a real main component and compares the result with
 * fixed pixel positions, colours, fonts and texts. The layout tests first resize the main
 * component through setBarWidth, which lays the bar out again, and then read bounds relative to
 * the bar. Tests that depend on engine or redundancy state change it in the data module and run
 * the message loop until the bar has followed. The section test at TEST (AppBarSectionTest) needs
 * no main component: it clicks a lone section in its own window and reads what the recorders
 * logged.
 */
#include "AppBarFixture.h"
#include "ui/shell/NamedParts.h"

#include "engine/AudioCore.h"
#include "engine/GraphProcessor.h"
#include "processors/GlobalSnapshotList.h"
#include "redundancy/RedundancyModule.h"
#include "ui/options/OptionsTestKit.h"

#include <map>

using namespace velmora::test;
using optionstest::findByTestId;

namespace
{
    struct AppBarTest  : public AppBarFixture
    {
        /** The bar's sections in their order on screen. */
        juce::Array<juce::Component*> sectionsOnScreen()
        {
            // The order is part of the contract: the wide-window test takes sections[i - 1] as the
            // left neighbour and pairs the index with its table of maximum widths. A new section
            // has to be added at its place on screen and in that table.
            return { &bar().getSelectedProcessorBar(), &bar().getProjectStatusBar(), &bar().getAudioStatusBar(),
                     &bar().getControllerEditBar(), &bar().getCueListBar(), &bar().getGlobalSnapshotBar(),
                     &bar().getTempoBar(), &bar().getRedundancyStatus(), &bar().getViewModeSelector() };
        }

        // Resizes the main component rather than the bar, so the bar gets its bounds from the
        // parent's own layout. A failed assertion here ends this helper alone; the calling test
        // goes on.
        void setBarWidth (int width)
        {
            main->setSize (width, 600);
            // The bar spans the full width at the top and is 40 pixels high, the height that the
            // layout and paint tests count on.
            ASSERT_EQ (bar().getBounds(), juce::Rectangle<int> (0, 0, width, 40));
        }
    };

    /** A listener that records each mouse-down a section reports, and itself in a shared order log. */
    struct ClickRecorder  : public AppBarSection::Listener
    {
        // The log is held by reference and shared by several recorders, so it has to outlive them.
        explicit ClickRecorder (juce::Array<ClickRecorder*>& log) : order (log) {}

        void appBarSectionClicked (AppBarSection* section, const juce::MouseEvent& e) override
        {
            // The second value tells a right click from the rest; a left and a middle click both
            // give false.
            clicks.add ({ section, e.mods.isRightButtonDown() });
            // Appending itself to the shared log is what makes the calling order between two
            // recorders visible, which their separate click lists cannot show.
            order.add (this);
        }

        juce::Array<ClickRecorder*>& order;
        juce::Array<std::pair<AppBarSection*, bool>> clicks;
    };
}

TEST_F (AppBarTest, OnAWideWindowEachSectionStopsAtItsMaximumAndTheViewModesSitAtTheRightEdge)
{
    setBarWidth (2600);

    const auto sections = sectionsOnScreen();
    // One maximum for each section but the last, the view-mode selector, which is checked by
    // itself below. That is why the loop tests i < 8 on a list of nine.
    const int maxWidths[] = { 224, 200, 400, 250, 240, 240, 120, 120 };

    for (int i = 0; i < sections.size(); ++i)
    {
        const auto bounds = sections[i]->getBounds();
        SCOPED_TRACE (sections[i]->getName() + " " + bounds.toString());
        EXPECT_EQ (bounds.getY(), 0);
        EXPECT_EQ (bounds.getHeight(), 40);

        // The first section has no left neighbour, and the selector at index 8 comes after the
        // spacer, so both are left out. One pixel of tolerance allows for rounded positions.
        if (i > 0 && i < 8)
            EXPECT_NEAR (bounds.getX(), sections[i - 1]->getRight(), 1) << "packed from the left, in screen order";

        if (i < 8)
            EXPECT_EQ (bounds.getWidth(), maxWidths[i]);
    }

    // The hidden redundancy section keeps its place; the spacer takes the rest.
    EXPECT_FALSE (bar().getRedundancyStatus().isVisible());
    // The eight maximum widths add up to 1794 and the selector starts at 2600 - 348 = 2252, so the
    // spacer takes the 458 pixels between them.
    EXPECT_EQ (bar().getViewModeSelector().getBounds(), juce::Rectangle<int> (2600 - 348, 0, 348, 40));
}

TEST_F (AppBarTest, OnANarrowWindowTheViewModesKeepTheirMinimumWidthAtTheRightEdge)
{
    // Both widths are too small for the maximum widths, which need 1794 + 348 = 2142 pixels, so
    // here the sections must shrink and the minimum widths decide.
    for (const auto width : { 1400, 1100 })
    {
        SCOPED_TRACE (width);
        setBarWidth (width);

        const auto selector = bar().getViewModeSelector().getBounds();
        EXPECT_GE (selector.getWidth(), 224);
        EXPECT_NEAR (selector.getRight(), width, 1);
        EXPECT_GE (bar().getProjectStatusBar().getWidth(), 100);
        EXPECT_GE (bar().getControllerEditBar().getWidth(), 140);
    }
}

// The three audio sections share the audio status bar by their grow factors 0.4, 0.4 and 0.25 alone,
// however narrow: a title that does not fit is cut at the section's edge.
TEST_F (AppBarTest, TheAudioSectionsShareTheirBarByTheirGrowFactorsAtAnyWidth)
{
    auto& audio = bar().getAudioStatusBar();

    for (const auto width : { 1536, 1100, 1024 })
    {
        SCOPED_TRACE (width);
        setBarWidth (width);

        // Shares are worked out from the width the audio bar really got, so the test holds
        // whatever the outer layout gives it.
        const auto total = (float) audio.getWidth();
        const std::pair<AppBarSection*, float> shares[] = { { &audio.getProcessingSection(), 0.4f },
                                                            { &audio.getBufferSection(), 0.4f },
                                                            { &audio.getDropoutsSection(), 0.25f } };
        auto x = 0.0f;

        for (const auto& [section, grow] : shares)
        {
            // 1.05 is the sum of the factors 0.4 + 0.4 + 0.25. A bar of 210 pixels would split
            // into 80, 80 and 50.
            const auto share = total * grow / 1.05f;
            EXPECT_NEAR ((float) section->getX(), x, 1.0f) << section->getTitle();
            EXPECT_NEAR ((float) section->getWidth(), share, 1.0f) << section->getTitle();
            // The expected position adds up unrounded shares, so rounding in one section does not
            // carry over into the expectation for the next.
            x += share;
        }
    }
}

TEST_F (AppBarTest, PaintsTheBarWithATopShadowAndEachSectionWithTitleStripBodyAndOutline)
{
    setBarWidth (2600);
    // Rendering into an image lets the test read single pixels; coordinates are relative to the
    // bar's top left corner.
    auto image = bar().createComponentSnapshot (bar().getLocalBounds());

    // The gap left by the hidden redundancy section shows the bar: the shadow fades out over 15 pixels.
    const auto gapX = bar().getRedundancyStatus().getBounds().getCentreX();
    // Rows 39 and 16 lie below the 15 pixel shadow and must show the plain bar colour; rows 0 and
    // 8 below lie within it.
    EXPECT_EQ (image.getPixelAt (gapX, 39), juce::Colour (0xff2a2a2a));
    EXPECT_EQ (image.getPixelAt (gapX, 16), juce::Colour (0xff2a2a2a));
    // The shadow's alpha 0x9c is 156 of 255, which leaves about 39 percent of the grey 0x2a: 42
    // becomes roughly 16, under the limit of 0x14, which is 20.
    EXPECT_LT (image.getPixelAt (gapX, 0).getRed(), 0x14) << "0x9c000000 over the bar's grey";
    EXPECT_LT (image.getPixelAt (gapX, 0).getRed(), image.getPixelAt (gapX, 8).getRed());

    // The project section: a title strip, a black outline around the body, a body gradient from
    // 0xff121212 downwards, and its title in light grey.
    const auto section = bar().getProjectStatusBar().getBounds();
    // This column is near the right end, inside the outline and away from the title's text, so the
    // pixels read there are pure background.
    const auto right = section.getRight() - 3;
    EXPECT_EQ (image.getPixelAt (right, 1), juce::Colour (0xff0a0a0a));
    EXPECT_EQ (image.getPixelAt (right, 13), juce::Colour (0xff0a0a0a));
    EXPECT_EQ (image.getPixelAt (right, 14), juce::Colours::black) << "outline along the body's top";
    EXPECT_EQ (image.getPixelAt (section.getCentreX(), 39), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (section.getX(), 30), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (section.getRight() - 1, 30), juce::Colours::black);

    // Row 15 is the first one below the outline at row 14, so it should hold the gradient's start
    // colour, give or take two steps.
    const auto top = image.getPixelAt (right, 15), lower = image.getPixelAt (right, 30);
    EXPECT_LE (std::abs (top.getRed() - 0x12), 2) << top.toString();
    EXPECT_GT (lower.getRed(), top.getRed()) << "the body lightens towards 0xff2a2a2a";

    int brightTitlePixels = 0;

    // The scan covers the left part of the title strip, 57 columns by 11 rows. Counting bright
    // pixels proves that light text is there without depending on how the font is rasterised.
    for (int x = section.getX() + 3; x < section.getX() + 60; ++x)
        for (int y = 2; y < 13; ++y)
            if (image.getPixelAt (x, y).getBrightness() > 0.6f)
                ++brightTitlePixels;

    EXPECT_GT (brightTitlePixels, 20) << "the title \"Current Project\"";
}

TEST_F (AppBarTest, TheRedundancySectionShowsOnlyWhileRedundancyIsEnabled)
{
    setBarWidth (2600);
    auto& redundancy = dataModule->getRedundancyModule();
    auto& status = bar().getRedundancyStatus();
    // Taken while the section is still hidden, to show later that appearing does not move it.
    const auto place = status.getBounds();

    redundancy.setEnabled (true);
    // The section follows the module through the message loop, so its state cannot be read
    // straight after setEnabled. The check after the wait is what fails if the section never
    // appears.
    dispatchMessagesUntil ([&] { return status.isVisible(); }, 5000);
    EXPECT_TRUE (status.isVisible());
    EXPECT_EQ (status.getBounds(), place);
    EXPECT_EQ (status.getLabel().getText(), "Standalone");

    redundancy.setEnabled (false);
    dispatchMessagesUntil ([&] { return ! status.isVisible(); }, 5000);
    EXPECT_FALSE (status.isVisible());
}

TEST (AppBarSectionTest, EveryMouseButtonOnASectionReachesItsListenersLastRegisteredFirst)
{
    AppBarSection section ("Title", "Tip");
    juce::Array<ClickRecorder*> order;
    // Both recorders write into the same log, so its first entry shows which of them was told
    // first.
    ClickRecorder first (order), second (order);

    section.addListener (&first);
    section.addListener (&second);
    EXPECT_EQ (section.getTooltip(), "Tip");

    widgettest::Window window (section, { 0, 0, 120, 40 });

    // One click per button, in this order, so the recorded clicks 0, 1 and 2 are left, right and
    // middle.
    for (const auto button : { juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::rightButtonModifier,
                               juce::ModifierKeys::middleButtonModifier })
        widgettest::click (section, { 60, 5 }, button);

    ASSERT_EQ (first.clicks.size(), 3);
    EXPECT_FALSE (first.clicks[0].second);
    EXPECT_TRUE (first.clicks[1].second);
    EXPECT_EQ (first.clicks[2].first, &section);
    EXPECT_EQ (order.getFirst(), &second) << "the listener registered last is told first";

    section.removeListener (&second);
    // The removed recorder must stay at three clicks while the remaining one goes on to four.
    widgettest::click (section, { 60, 30 });
    EXPECT_EQ (second.clicks.size(), 3);
    EXPECT_EQ (first.clicks.size(), 4);
    // The section is declared before the recorders and so is destroyed after them; it must not
    // keep a pointer to one that is gone.
    section.removeListener (&first);
}

// Every label of the bar keeps its own font height at every width, with long texts and short ones:
// a text too wide for its label is drawn as the framework's label draws it, never in a smaller font.
TEST_F (AppBarTest, EveryLabelKeepsItsOwnFontHeightAtEveryWidth)
{
    auto& status = bar().getRedundancyStatus();
    dataModule->getRedundancyModule().setEnabled (true);
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return status.isVisible(); }, 5000));
    // Tempo, snapshot name and redundancy state are set through the data module, so the labels fed
    // by them show real content while their fonts are measured.
    dataModule->getAudioCore().getGraphProcessor().setTempo (120.0);
    juce::String snapshotName ("A global snapshot with a long name");
    dataModule->getGlobalSnapshotList()->addNewSnapshot (snapshotName);
    dispatchMessages();

    struct Case { const char* id; juce::String text; float fontHeight; };
    const Case cases[] = {
        { "buffer-label", AudioStatusBar::formatBuffer (1024, 192000.0), 12.0f },
        { "latency-label", AudioStatusBar::formatLatency (1024, 44100.0), 13.0f },
        { "processing-time-label", "No Audio Device", 14.0f },
        { "project-name", "A project with a rather long file name", 15.0f },
        { "last-cue-label", "The cue that fired last, with a long name", 15.0f },
        { "next-cue-label", "Cue 5", 15.0f },
        { "redundancy-status", {}, 13.0f },
    };

    // The redundancy label has no text in the table and keeps what the module's state gave it.
    for (const auto& c : cases)
        if (c.text.isNotEmpty())
            findByTestId<juce::Label> (bar(), c.id)->setText (c.text, juce::dontSendNotification);

    for (const auto width : { 1024, 1280, 1600 })
    {
        SCOPED_TRACE (width);
        setBarWidth (width);

        for (const auto& c : cases)
        {
            auto* label = findByTestId<juce::Label> (bar(), c.id);
            ASSERT_NE (label, nullptr) << c.id;
            EXPECT_EQ (label->getFont().getHeight(), c.fontHeight) << c.id << " \"" << label->getText() << "\"";
        }

        // The labels without a test id: the selected processor's name, the active global snapshot,
        // the tempo and the active map (the framework's default font).
        EXPECT_EQ (bar().getSelectedProcessorBar().getLabel().getFont().getHeight(), 19.0f);
        EXPECT_EQ (bar().getGlobalSnapshotBar().getLabel().getFont().getHeight(), 18.0f);
        EXPECT_EQ (bar().getTempoBar().getLabel().getFont().getHeight(), 15.0f);

        for (auto* child : bar().getControllerEditBar().getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                EXPECT_EQ (label->getFont().getHeight(), 15.0f) << "\"" << label->getText() << "\"";
    }

    // The module is put back to disabled, the state in which the test found it.
    dataModule->getRedundancyModule().setEnabled (false);
}

// The bar's parts by name and text: the sections' titles and tooltips, the buttons that commands,
// controllers and the end-to-end kit find, and the view-mode buttons with their texts and ids.
TEST_F (AppBarTest, ItsPartsCarryTheirNamesTitlesAndTexts)
{
    widgettest::expectNamedParts (bar(), { { "Tap" }, { "UpdateButton" }, { "MakeButton" },
                                           { "Controller Settings" }, { "Quick Assign" },
                                           { "chainModeButton", "Chains" }, { "cueListModeButton", "Cue List" },
                                           { "patchGridModeButton", "Audio Patch" }, { "wireViewModeButton", "Wire" } });

    // Searches below the bar and returns the first component of that name.
    const auto named = [this] (const char* name)
    {
        juce::Array<juce::Component*> found;
        widgettest::findNamed (bar(), { name }, found);
        return found.getFirst();
    };

    const std::pair<const char*, const char*> ids[] = { { "chainModeButton", "chain-mode-button" }, { "cueListModeButton", "" },
                                                        { "patchGridModeButton", "patch-grid-mode-button" }, { "wireViewModeButton", "" } };

    for (const auto& [name, id] : ids)
        EXPECT_EQ (named (name)->getComponentID(), id) << name;

    // Buttons that trigger their command without the command's tooltip keep their own.
    EXPECT_EQ (dynamic_cast<juce::Button*> (named ("Controller Settings"))->getTooltip(), "Edit hardware controllers");
    EXPECT_EQ (dynamic_cast<juce::Button*> (named ("Quick Assign"))->getTooltip(),
               "Assign controllers by moving the hardware control");

    std::map<juce::String, juce::String> sections;
    // A std::function, because the lambda calls itself. The recursion is needed as the three audio
    // sections sit inside the audio status bar, not directly in the bar.
    std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* section = dynamic_cast<AppBarSection*> (child))
                sections[section->getTitle()] = section->getTooltip();

            collect (*child);
        }
    };
    collect (bar());

    const std::map<juce::String, juce::String> expected {
        { "Processing Time", "Shows the time Velmora uses to process audio in relation to the selected buffer size" },
        { "Buffer", "Selected buffer size and sample rate" },
        { "Dropouts", "If not green, dropouts are detected. Internal means Velmora was late, Device means Audio Device is late" },
        { "Current Project", "" },
        { "Project Tempo", "Effect can sync to this tempo" },
        { "Active Global Snapshot", "" },
        { "Hardware Controllers", "MIDI & OSC Controllers" },
        { "Redundancy", dataModule->getRedundancyModule().getStatusText (true) } };

    // Comparing whole maps also catches a section that was added or lost. The keys are sorted
    // titles, so the order on screen plays no part.
    EXPECT_EQ (sections, expected);
}
