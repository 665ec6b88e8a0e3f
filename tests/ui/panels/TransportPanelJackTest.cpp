// The transport panel on the engine's real audio thread: a private JACK dummy server advances the
// transport's position while it plays.

#include "PanelTestKit.h"

#include "app/DispatchMessages.h"
#include "engine/GraphProcessor.h"
#include "engine/JackDataModule.h"
#include "ui/panels/TransportPanel.h"

using namespace velmora::test;

TEST (TransportPanelJackTest, WhilePlayingTheTimeAdvancesEachSecondAndStopsWithTheTransport)
{
    JackDataModule jack;
    jack.start();
    ASSERT_FALSE (::testing::Test::HasFatalFailure());

    auto& transport = jack.core().getGraphProcessor();
    TransportPanel panel (*jack.dataModule);
    auto* time = paneltest::findNamed<juce::Label> (panel, "timeLabel");
    ASSERT_NE (time, nullptr);

    transport.rewind();
    transport.play();

    // The refreshes show the time moving on, second by second; a busy machine may delay one tick
    // enough to skip a second, so only the order and the progress are checked.
    juce::StringArray shown;

    ASSERT_TRUE (dispatchMessagesUntil ([&]
    {
        shown.addIfNotAlreadyThere (time->getText());
        return time->getText() >= "00:00:03";
    }, 30000)) << shown.joinIntoString (" ");

    EXPECT_GE (shown.size(), 3) << shown.joinIntoString (" ");

    for (int i = 1; i < shown.size(); ++i)
        EXPECT_LT (shown[i - 1], shown[i]);

    transport.stop();
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return ! panel.isRefreshingTime(); }, 5000));

    const auto stoppedAt = transport.samplePosition.load();
    EXPECT_EQ (time->getText(), TransportPanel::formatTime ((double) stoppedAt / transport.sampleRate.load()))
        << "the last time shown is where the transport stopped";
}
