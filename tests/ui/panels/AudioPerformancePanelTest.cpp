/*
 * Drives the performance panel with loads set by hand and checks what it shows, mostly by reading
 * pixels from a snapshot of its graph. A test writes a load into the tracker, has the graph take
 * samples without waiting for a timer, then draws it at a fixed size where positions can be worked
 * out. Dropout texts take a separate path: the tracker's count reaches the label only when
 * showDropouts is called.
 */
#include "PanelTestKit.h"

#include "app/ProjectFixture.h"
#include "engine/AudioCore.h"
#include "ui/panels/AudioPerformancePanel.h"

namespace
{
    struct AudioPerformancePanelTest  : public velmora::test::ProjectFixture
    {
        ProcessingTimeTracker& tracker()    { return dataModule->getAudioCore().getProcessingTimeTracker(); }
        PerformanceGraph& graph()           { return panel.getOverview().getGraph(); }

        /** The graph alone, 1000 pixels wide so that one sample is two pixels. */
        juce::Image drawGraph()
        {
            // This overrides the size the panel gave the graph, so layout checks must come before
            // the first drawing.
            graph().setSize (1000, 102);
            return paneltest::snapshot (graph());
        }

        void sample (double load, int times)
        {
            // The load stays set in the tracker after the samples are taken.
            tracker().load = load;

            for (int i = 0; i < times; ++i)
                graph().takeSample();
        }

        // Only the exact colour counts, so blended pixels at an edge do not match; the checks
        // therefore probe well inside an area. countAreaPixelsInRow repeats the value and must
        // change with it.
        static bool isArea (juce::Colour c)     { return c == juce::Colour (0xffa3e963); }

        AudioPerformancePanel panel { *dataModule };
    };

    int countAreaPixelsInRow (const juce::Image& image, int y)
    {
        int count = 0;

        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y) == juce::Colour (0xffa3e963) ? 1 : 0;

        return count;
    }
}

TEST_F (AudioPerformancePanelTest, StartsWithItsTextsAndAFlatLineAtTheBottom)
{
    EXPECT_EQ (panel.getWidth(), 222);
    EXPECT_EQ (panel.getHeight(), 120);
    EXPECT_TRUE (panel.isOpaque());
    EXPECT_EQ (panel.getOverview().getBounds(), panel.getLocalBounds());

    juce::StringArray texts;

    for (auto* child : panel.getOverview().getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            texts.add (label->getText());
        else if (auto* button = dynamic_cast<juce::Button*> (child))
            texts.add (button->getButtonText());

    EXPECT_EQ (texts, juce::StringArray ({ "Processing time in relation to buffer size:", "Dropouts detected: 0", "Reset" }));

    // The graph between the caption and the row of the dropout text and the button.
    const auto graphBounds = graph().getBounds();
    EXPECT_EQ (graphBounds.getX(), 8);
    EXPECT_EQ (graphBounds.getWidth(), 222 - 16);
    EXPECT_GT (graphBounds.getHeight(), 20);

    // 500 zeros: a black line of one pixel centred on height - 2, over the light grey.
    const auto image = drawGraph();

    // Centred on y = 100, the line covers half of row 99 and half of row 100, hence dark pixels
    // that are only partly opaque.
    for (int y : { 99, 100 })
    {
        EXPECT_GT (image.getPixelAt (500, y).getAlpha(), 0x60) << y;
        EXPECT_LT (image.getPixelAt (500, y).getBrightness(), 0.2f) << y;
    }

    EXPECT_EQ (image.getPixelAt (500, 50).getAlpha(), 0x18);
    EXPECT_EQ (image.getPixelAt (500, 97).getAlpha(), 0x18);
    EXPECT_EQ (countAreaPixelsInRow (image, 95), 0);
}

TEST_F (AudioPerformancePanelTest, TheNewestSampleEntersAtTheRightAndMovesLeftEachSecond)
{
    sample (1.0, 10);
    auto image = drawGraph();
    // Ten samples of two pixels cover x 980 to 1000, so 990 lies inside and 970 outside.
    EXPECT_TRUE (isArea (image.getPixelAt (990, 50))) << "ten full loads at the right edge";
    EXPECT_FALSE (isArea (image.getPixelAt (970, 50)));

    sample (0.0, 100);
    image = drawGraph();
    EXPECT_FALSE (isArea (image.getPixelAt (990, 50)));
    // The block has moved 200 pixels, to x 780 to 800.
    EXPECT_TRUE (isArea (image.getPixelAt (790, 50))) << "moved left by 100 samples of 2 pixels";

    // Half loads fill half the height.
    sample (0.5, 20);
    image = drawGraph();
    // The twenty half loads cover x 960 to 1000.
    EXPECT_TRUE (isArea (image.getPixelAt (980, 75)));
    EXPECT_FALSE (isArea (image.getPixelAt (980, 25)));

    // After 500 seconds the full loads have left the graph.
    sample (0.0, 400);
    // By now 100 + 20 + 400 = 520 samples have followed the full loads, more than the 500 the
    // graph holds. The half loads are still there, around x 160 to 200, but must not fill row 50.
    EXPECT_EQ (countAreaPixelsInRow (drawGraph(), 50), 0);
}

TEST_F (AudioPerformancePanelTest, ResetClearsTheHistoryAndRebasesTheDropouts)
{
    sample (0.8, 50);
    tracker().peakLoad = 0.9;
    tracker().dropouts = 3;
    panel.getOverview().showDropouts();

    juce::Label* dropouts = nullptr;

    // The label is found by its new wording, as it starts out as "Dropouts detected: 0". The
    // pointer is kept to read later texts from the same label.
    for (auto* child : panel.getOverview().getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            if (label->getText().startsWith ("Device"))
                dropouts = label;

    ASSERT_NE (dropouts, nullptr);
    EXPECT_EQ (dropouts->getText(), "Device dropouts reported: 3");

    juce::Button* reset = nullptr;

    for (auto* child : panel.getOverview().getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            reset = button;

    ASSERT_NE (reset, nullptr);
    reset->triggerClick();
    // The click arrives through the message loop, and the peak falling from 0.9 to zero shows that
    // it was handled.
    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return tracker().peakLoad == 0.0; }, 5000));

    EXPECT_EQ (tracker().load, 0.0);
    // Row 90 is near the bottom, where the earlier loads of 0.8 would have filled the area.
    EXPECT_EQ (countAreaPixelsInRow (drawGraph(), 90), 0) << "the history is all zeros";
    EXPECT_EQ (dropouts->getText(), "Device dropouts reported: 3") << "the text waits for its next tick";

    // The tracker has to tick before showDropouts, which then puts the rebased count into the
    // label.
    tracker().timerCallback();
    panel.getOverview().showDropouts();
    EXPECT_EQ (dropouts->getText(), "Device dropouts reported: 0");
}
