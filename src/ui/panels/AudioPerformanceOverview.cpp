/*
 * Shows a load graph above a row with the dropout count and a reset button. The graph and the
 * count both draw on one tracker, held by reference, so the tracker must outlive this component. A
 * timer copies the count into the label, while the button clears the graph's history and the
 * tracker's statistics.
 */
#include "ui/panels/AudioPerformanceOverview.h"
#include "engine/ProcessingTimeTracker.h"

AudioPerformanceOverview::AudioPerformanceOverview (ProcessingTimeTracker& t)
    : tracker (t),
      graph (t)
{
    processingLabel.setText ("Processing time in relation to buffer size:", juce::dontSendNotification);
    dropoutLabel.setText ("Dropouts detected: 0", juce::dontSendNotification);

    for (auto* label : { &processingLabel, &dropoutLabel })
        label->setFont (juce::Font (12.0f));

    // Found by the end-to-end tests.
    graph.getProperties().set ("test-id", "performanceGraph");
    dropoutLabel.getProperties().set ("test-id", "dropoutLabel");
    resetButton.getProperties().set ("test-id", "resetButton");

    resetButton.addListener (this);

    for (auto* child : std::initializer_list<juce::Component*> { &graph, &processingLabel, &dropoutLabel, &resetButton })
        addAndMakeVisible (child);

    // Until the first tick, three seconds from now, the label keeps the text set above.
    startTimer (dropoutIntervalMs);
}

AudioPerformanceOverview::~AudioPerformanceOverview()
{
    resetButton.removeListener (this);
}

void AudioPerformanceOverview::resized()
{
    using Item = juce::FlexItem;

    juce::FlexBox row;
    // With a basis of zero the widths follow the flex factors alone: a row 200 wide gives 160 to
    // the label and 40 to the button.
    row.items.add (Item (dropoutLabel).withFlex (0.8f, 1.0f, 0.0f));
    row.items.add (Item (resetButton).withFlex (0.2f, 1.0f, 0.0f));

    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.items.add (Item (processingLabel).withFlex (0.1f, 1.0f, 0.0f).withMaxHeight (13.0f)
                                            .withMargin (Item::Margin (4.0f, 4.0f, 0.0f, 4.0f)));
    column.items.add (Item (graph).withFlex (0.5f, 1.0f, 0.0f).withMargin (8.0f));
    // The item only refers to the nested row, so the row must stay alive until performLayout() has
    // run.
    column.items.add (Item (row).withFlex (0.2f, 1.0f, 0.0f).withMaxHeight (30.0f).withMargin (8.0f));

    column.performLayout (getLocalBounds());
}

void AudioPerformanceOverview::timerCallback()
{
    showDropouts();
}

void AudioPerformanceOverview::showDropouts()
{
    dropoutLabel.setText ("Device dropouts reported: " + juce::String (tracker.dropouts), juce::dontSendNotification);
}

void AudioPerformanceOverview::buttonClicked (juce::Button* button)
{
    if (button != &resetButton)
        return;

    // The label is not touched here; it follows at the next tick.
    graph.clearHistory();
    tracker.resetStatistics();
}
