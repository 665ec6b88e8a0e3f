// The pages "Source" and "Levels" of audio cues and the "Levels" page of audio fade cues, on a real
// project with real audio files, shown in windows so that clicks and drags come as the user's do.

#include "CueEditorTestKit.h"
#include "../shell/WidgetWindow.h"

#include "app/FileChooserAnswerer.h"
#include "app/ProjectFixture.h"
#include "cues/AudioCue.h"
#include "cues/AudioCueLevelMatrix.h"
#include "cues/AudioFadeCue.h"
#include "cues/CueList.h"
#include "cues/CueListManager.h"
#include "cues/FormatCueTime.h"
#include "engine/AudioCore.h"
#include "engine/AudioCueEngine.h"
#include "engine/AudioCuePlayer.h"
#include "engine/TestAudioFiles.h"
#include "ui/cues/AudioCueLevelChannel.h"
#include "ui/cues/AudioCueLevelsEditor.h"
#include "ui/cues/AudioCueSourceEditor.h"
#include "ui/cues/AudioCueThumbnail.h"
#include "ui/cues/CueBasicsEditor.h"
#include "ui/cues/CueEditorBase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using cueeditortest::find;

namespace
{
    constexpr double sampleRate = 48000.0;

    /** A saved and reopened project of one list: two audio cues and an audio fade cue. */
    struct AudioCuePagesTest  : public velmora::test::ProjectFixture
    {
        void SetUp() override
        {
            auto* list = cues().addCueList();
            list->insertCue (new AudioCue(), 0, false);
            list->insertCue (new AudioCue(), 1, false);
            list->insertCue (new AudioFadeCue(), 2, false);

            ASSERT_TRUE (openProject (save ("AudioPages"), false));
            ASSERT_TRUE (velmora::test::deliverPendingMessages());
            ASSERT_FALSE (project().changed);
        }

        CueListManager& cues()     { return dataModule->getCueListManager(); }
        CueList& list()            { return *cues().getCueList (0); }
        AudioCue& audio()          { return static_cast<AudioCue&> (*list().getChild (0)); }
        AudioCue& otherAudio()     { return static_cast<AudioCue&> (*list().getChild (1)); }
        AudioFadeCue& fade()       { return static_cast<AudioFadeCue&> (*list().getChild (2)); }
        AudioCueEngine& engine()   { return dataModule->getAudioCore().getAudioCueEngine(); }

        /** A 500 Hz square wave at half scale, that many seconds long. */
        juce::File tone (const juce::String& name, double seconds)
        {
            return files.write (name, 1, (int) (seconds * sampleRate), [] (int, int s) { return (s / 48) % 2 != 0 ? 0.5f : -0.5f; });
        }

        velmora::test::TestAudioFiles files { sampleRate };
    };

    /** The page "Source" in a window, 100 pixels in, so that drags can leave the view on the left. */
    struct SourcePageOnScreen
    {
        SourcePageOnScreen (Cue& cue, DataModule& dataModule, int width = 508)
            : page (&cue, dataModule)
        {
            window.place (page, { 100, 0, width, 200 });
        }

        juce::Label& label (const char* name)         { return *find<juce::Label> (page, name); }
        juce::Button& button (const char* name)       { return *find<juce::Button> (page, name); }
        AudioCueThumbnail& thumbnail()                { return *find<AudioCueThumbnail> (page, "audioCueThumbnail"); }
        juce::Label& inField()                        { return *static_cast<juce::Label*> (page.getChildComponent (6)); }
        juce::Label& outField()                       { return *static_cast<juce::Label*> (page.getChildComponent (7)); }

        /** Waits until the waveform knows the file's length. */
        bool awaitWaveform()
        {
            return velmora::test::dispatchMessagesUntil ([this] { return thumbnail().getTotalLength() > 0.0; }, 10000);
        }

        void click (juce::Component& c)               { widgettest::click (c, c.getLocalBounds().getCentre()); }

        /** Types into the time field's editor, which commits as it closes. */
        void type (juce::Label& field, const juce::String& text)
        {
            field.showEditor();
            ASSERT_NE (field.getCurrentTextEditor(), nullptr);
            field.getCurrentTextEditor()->setText (text);
            field.hideEditor (false);
            velmora::test::dispatchMessages();
        }

        AudioCueSourceEditor page;
        widgettest::Window window { page, { 0, 0, 720, 220 } };
    };

    bool sameColour (juce::Colour actual, juce::uint32 expected, int tolerance = 2)
    {
        const juce::Colour e (expected);
        return std::abs (actual.getRed() - e.getRed()) <= tolerance && std::abs (actual.getGreen() - e.getGreen()) <= tolerance
            && std::abs (actual.getBlue() - e.getBlue()) <= tolerance;
    }
}

//==============================================================================
TEST_F (AudioCuePagesTest, InspectorShowsSourceAndLevelsForAudioAndLevelsForFade)
{
    for (auto [cue, tabs] : { std::make_pair ((Cue*) &audio(), "Source Levels Cue"), std::make_pair ((Cue*) &fade(), "Levels Cue") })
    {
        CueEditorBase inspector (cue, *dataModule);
        EXPECT_EQ (inspector.getTabbedButtonBar().getTabNames().joinIntoString (" "), tabs);
    }
}

// A new cue has no file, reads 00:00:00 twice, and its play button fires it in its list, leaving the
// next mark where it was.
TEST_F (AudioCuePagesTest, NewCueShowsNoFileAndItsPlayButtonFiresItWithoutAdvancing)
{
    list().setNextCue (&otherAudio());
    SourcePageOnScreen screen (audio(), *dataModule);

    EXPECT_EQ (screen.label ("filePathLabel").getText(), "No Audio File Selected");
    EXPECT_EQ (screen.inField().getText(), "00:00:00");
    EXPECT_EQ (screen.outField().getText(), "00:00:00");
    EXPECT_FALSE (screen.button ("playStopButton").getToggleState());
    EXPECT_EQ (audio().getPlayer(), nullptr);

    screen.click (screen.button ("playStopButton"));

    EXPECT_TRUE (audio().isCurrentCue()) << "fired in its list";
    EXPECT_EQ (list().getNextCue(), &otherAudio()) << "the next mark stays";
}

// The times are the cue's, as minutes, seconds and hundredths; hours are not shown.
TEST_F (AudioCuePagesTest, TimesShowMinutesSecondsAndHundredths)
{
    audio().setInPoint (75.5);
    audio().setOutPoint (3725.0);
    SourcePageOnScreen screen (audio(), *dataModule);

    EXPECT_EQ (screen.inField().getText(), "01:15:50");
    EXPECT_EQ (screen.outField().getText(), "02:05:00");
}

// The file chosen through the chooser is shown; the page lends the cue a player, which learns the
// length, in each format the framework reads.
TEST_F (AudioCuePagesTest, ChoosingAFileShowsItAndAttachesAPlayer)
{
    if (! velmora::test::FileChooserAnswerer::isAvailable())
        GTEST_SKIP() << "the desktop offers its own file dialog";

    for (auto name : { "ten.wav", "ten.aiff", "ten.flac", "ten.ogg" })
    {
        const auto file = tone (name, 10.0);
        ASSERT_TRUE (file.existsAsFile()) << name;
        audio().setOutPoint (0.0);
        SourcePageOnScreen screen (audio(), *dataModule);
        velmora::test::FileChooserAnswerer answerer (file.getFullPathName());

        screen.click (screen.button ("selectFileButton"));
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return screen.label ("filePathLabel").getText() == file.getFullPathName(); }, 10000)) << name;
        velmora::test::dispatchMessages();

        EXPECT_EQ (answerer.titles, juce::StringArray ("Please Select Audio File")) << name;
        ASSERT_NE (audio().getPlayer(), nullptr) << name;
        EXPECT_EQ (audio().getPlayer()->getCue(), &audio()) << name;
        EXPECT_EQ (screen.outField().getText(), "00:10:00") << name;
        EXPECT_TRUE (project().changed) << name;
    }
}

// A file chosen in place of a longer one holds the out point to its length and keeps the in point as
// stored: a section that so ends before it begins shows a negative duration on the Cue page.
TEST_F (AudioCuePagesTest, AShorterFileHoldsTheOutPointToItsLengthAndKeepsTheInPoint)
{
    if (! velmora::test::FileChooserAnswerer::isAvailable())
        GTEST_SKIP() << "the desktop offers its own file dialog";

    const auto longFile = tone ("ten.wav", 10.0), shortFile = tone ("three.wav", 3.0);

    struct Case { const char* what; double in, out; const char* inText; const char* outText; const char* durationText; };
    const Case cases[] =
    {
        { "both past its end",        8.0, 10.0, "00:08:00", "00:03:00", "-00:05:00" },
        { "in past its end, no out",  8.0, 0.0,  "00:08:00", "00:03:00", "-00:05:00" },
        { "out past its end",         1.0, 9.0,  "00:01:00", "00:03:00", "00:02:00" },
        { "both within it",           0.5, 2.5,  "00:00:50", "00:02:50", "00:02:00" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        audio().setPlayer (nullptr);    // the last case's page lent it one with the short file
        audio().setAudioFileName (longFile.getFullPathName());
        audio().setInPoint (c.in);
        audio().setOutPoint (c.out);
        SourcePageOnScreen screen (audio(), *dataModule);
        ASSERT_EQ (screen.inField().getText(), formatCueTime ((juce::int64) (c.in * 1000.0))) << "the long file holds the points";

        velmora::test::FileChooserAnswerer answerer (shortFile.getFullPathName());
        screen.click (screen.button ("selectFileButton"));
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return screen.label ("filePathLabel").getText() == shortFile.getFullPathName(); }, 10000));
        velmora::test::dispatchMessages();

        EXPECT_EQ (screen.inField().getText(), c.inText);
        EXPECT_EQ (screen.outField().getText(), c.outText);
        EXPECT_DOUBLE_EQ (audio().getInPoint(), c.in);
        EXPECT_LE (audio().getOutPoint(), 3.0);

        CueBasicsEditor cuePage (&audio(), *dataModule);
        EXPECT_EQ (find<juce::TextEditor> (cuePage, "editFadeTime")->getText(), c.durationText);
    }
}

// Play, pause and play again resume where the pause was, not at the in point; the loop toggle reaches
// the playing player at once, without a reload.
TEST_F (AudioCuePagesTest, PlayPausesAndResumesWhereItWasAndLoopingChangesAtOnce)
{
    audio().setAudioFileName (tone ("ten.wav", 10.0).getFullPathName());
    audio().setInPoint (1.0);
    SourcePageOnScreen screen (audio(), *dataModule);
    auto* player = audio().getPlayer();
    ASSERT_NE (player, nullptr);
    auto& play = screen.button ("playStopButton");

    screen.click (play);
    ASSERT_TRUE (player->isPlaying());
    EXPECT_TRUE (play.getToggleState()) << "the player's change message refreshed the page";

    player->setPositionSeconds (4.0);
    screen.click (play);
    EXPECT_TRUE (player->isPaused());
    EXPECT_FALSE (play.getToggleState());
    EXPECT_NEAR (player->getPositionSeconds(), 4.0, 0.01);

    screen.click (play);
    EXPECT_TRUE (player->isPlaying());
    EXPECT_NEAR (player->getPositionSeconds(), 4.0, 0.05) << "resumed, not restarted at the in point";

    screen.click (screen.button ("btnLoop"));
    EXPECT_TRUE (audio().isLooping());
    EXPECT_TRUE (player->isLooping());
    EXPECT_TRUE (player->isPlaying()) << "no reload";
    EXPECT_NEAR (player->getPositionSeconds(), 4.0, 0.05);
    EXPECT_TRUE (screen.button ("btnLoop").getToggleState());

    screen.click (screen.button ("btnStopOther"));
    EXPECT_TRUE (audio().stopsOthers());
    EXPECT_TRUE (project().changed);

    player->stop (false);
}

// With every player of the engine busy the cue stays without one, and its play button fires it.
TEST_F (AudioCuePagesTest, WithoutAFreePlayerThePlayButtonFiresTheCue)
{
    const auto file = tone ("short.wav", 0.5);
    juce::OwnedArray<AudioCue> holders;

    while (auto* player = engine().getFreePlayer())
    {
        auto* holder = holders.add (new AudioCue());
        holder->setAudioFileName (file.getFullPathName());
        holder->setPlayer (player);
        player->pause();
    }

    audio().setAudioFileName (file.getFullPathName());
    SourcePageOnScreen screen (audio(), *dataModule);
    EXPECT_EQ (audio().getPlayer(), nullptr);
    EXPECT_EQ (screen.label ("filePathLabel").getText(), file.getFullPathName());

    screen.click (screen.button ("playStopButton"));
    EXPECT_TRUE (audio().isCurrentCue());
}

//==============================================================================
// The view's colours, the seconds' lines and the shading before the in point, drawn from the files.
TEST_F (AudioCuePagesTest, WaveformDrawsSecondsShadingAndTheWave)
{
    for (auto name : { "ten.wav", "ten.flac", "ten.aiff", "ten.ogg" })
    {
        audio().setAudioFileName (tone (name, 10.0).getFullPathName());
        audio().setInPoint (2.0);
        audio().setOutPoint (0.0);
        SourcePageOnScreen screen (audio(), *dataModule);
        auto& view = screen.thumbnail();
        ASSERT_EQ (view.getWidth(), 500);
        ASSERT_TRUE (screen.awaitWaveform()) << name;
        ASSERT_NEAR (view.getTotalLength(), 10.0, 0.01) << name;
        const auto middle = 20 + (view.getHeight() - 20) / 2;
        velmora::test::dispatchMessagesUntil ([&] { return sameColour (widgettest::pixelAt (view, { 300, middle }), 0xff379bc0); }, 10000);

        const auto shadedBand = juce::Colour (0xff737373).interpolatedWith (juce::Colours::black, 0xb2 / 255.0f).getARGB();

        // The play head out of the way of the others.
        audio().getPlayer()->setPositionSeconds (7.0);
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return sameColour (widgettest::pixelAt (view, { 350, 10 }), 0xff61acec); }, 2000)) << name;

        for (int x = 150; x <= 450; x += 50)
            if (x != 350)
                EXPECT_TRUE (sameColour (widgettest::pixelAt (view, { x, 10 }), 0xff3b3b3b)) << name << " line at " << x;

        EXPECT_TRUE (sameColour (widgettest::pixelAt (view, { 175, 10 }), 0xff737373)) << name;
        EXPECT_TRUE (sameColour (widgettest::pixelAt (view, { 175, middle }), 0xff379bc0)) << name << " the wave";
        EXPECT_TRUE (sameColour (widgettest::pixelAt (view, { 175, view.getHeight() - 3 }), 0xff272727)) << name << " background";
        EXPECT_TRUE (sameColour (widgettest::pixelAt (view, { 75, 10 }), shadedBand, 3)) << name << " shaded before the in point";
        EXPECT_TRUE (sameColour (widgettest::pixelAt (view, { 50, 10 }), juce::Colour (0xff3b3b3b).interpolatedWith (juce::Colours::black, 0xb2 / 255.0f).getARGB(), 3)) << name;
        EXPECT_TRUE (sameColour (widgettest::pixelAt (view, { 120, 3 }), 0xff737373)) << name << " not shaded after it";
        EXPECT_TRUE (sameColour (widgettest::pixelAt (view, { 275, 0 }), 0xff808080)) << name << " outline";
        EXPECT_TRUE (sameColour (widgettest::pixelAt (view, { 100, 10 }), 0xff99eb3f)) << name << " start head";
        EXPECT_TRUE (sameColour (widgettest::pixelAt (view, { 498, 3 }), 0xffca0088)) << name << " end head";
    }
}

// A file of more seconds than the view has columns: a column some whole second falls on has its line,
// and with more seconds than columns that is every column.
TEST_F (AudioCuePagesTest, AFileLongerThanTheViewIsWideHasALineInEveryColumn)
{
    velmora::test::TestAudioFiles slowFiles { 100.0 };
    const auto file = slowFiles.write ("long.wav", 1, 600 * 100, [] (int, int) { return 0.0f; });
    ASSERT_TRUE (file.existsAsFile());
    audio().setAudioFileName (file.getFullPathName());
    SourcePageOnScreen screen (audio(), *dataModule);
    auto& view = screen.thumbnail();
    ASSERT_EQ (view.getWidth(), 500);
    ASSERT_TRUE (screen.awaitWaveform());
    ASSERT_NEAR (view.getTotalLength(), 600.0, 0.01);

    // Between the play and start heads on the left and the end head on the right.
    const auto bandIsLined = [&]
    {
        const auto image = view.createComponentSnapshot (view.getLocalBounds());

        for (int x = 11; x < 489; ++x)
            if (! sameColour (image.getPixelAt (x, 10), 0xff3b3b3b))
                return false;

        return true;
    };

    EXPECT_TRUE (velmora::test::dispatchMessagesUntil (bandIsLined, 2000));
}

// A time that falls on half a pixel goes to the pixel away from zero, for the seconds' lines and for
// the heads alike: in a view 592 pixels wide a 32 second file puts its seconds 18.5 pixels apart.
TEST_F (AudioCuePagesTest, HalfPixelsRoundAwayFromZero)
{
    velmora::test::TestAudioFiles slowFiles { 100.0 };
    const auto file = slowFiles.write ("thirtytwo.wav", 1, 32 * 100, [] (int, int) { return 0.0f; });
    ASSERT_TRUE (file.existsAsFile());
    audio().setAudioFileName (file.getFullPathName());
    SourcePageOnScreen screen (audio(), *dataModule, 600);
    auto& view = screen.thumbnail();
    ASSERT_EQ (view.getWidth(), 592);
    ASSERT_TRUE (screen.awaitWaveform());
    ASSERT_NEAR (view.getTotalLength(), 32.0, 0.01);

    // Seconds 1, 3 and 5 fall on 18.5, 55.5 and 92.5: their lines stand at 19, 56 and 93.
    const auto lineAt = [&] (int x) { return sameColour (widgettest::pixelAt (view, { x, 10 }), 0xff3b3b3b); };
    EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return lineAt (19) && lineAt (56) && lineAt (93); }, 2000));

    for (const auto x : { 18, 20, 55, 57, 92, 94 })
        EXPECT_FALSE (lineAt (x)) << x;

    auto& start = *view.getChildren()[0];

    for (const auto [seconds, centre] : { std::pair (1.0, 19), std::pair (5.0, 93), std::pair (3.0, 56) })
    {
        audio().setInPoint (seconds);
        EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return start.getBounds().getCentreX() == centre; }, 2000))
            << seconds << " s: the start head's centre is at " << start.getBounds().getCentreX();
    }
}

// Dragging the heads moves the points within their limits (the end head's only the file's length, so
// it may go before the in point); a click seeks; a drag of the play head
// while playing goes on playing from there; the play head follows playback.
TEST_F (AudioCuePagesTest, MarkerDragsAndClicksKeepThePointsInTheirLimits)
{
    audio().setAudioFileName (tone ("ten.wav", 10.0).getFullPathName());
    SourcePageOnScreen screen (audio(), *dataModule);
    auto& view = screen.thumbnail();
    ASSERT_TRUE (screen.awaitWaveform());
    auto* player = audio().getPlayer();
    ASSERT_NE (player, nullptr);
    auto& heads = view.getChildren();
    auto& start = *heads[0];
    auto& end = *heads[1];
    auto& play = *heads[2];

    const auto dragHead = [&] (juce::Component& head, int toX)
    {
        // Pressed on the half that the view shows: a head on an edge is half outside.
        const auto pressX = head.getX() < 0 ? 15 : 5;
        widgettest::drag (head, { pressX, 10 }, view, { toX - 10 + pressX, 10 });

        // The next tick puts the head onto the x of its stored time.
        const auto seconds = &head == &start ? audio().getInPoint() : &head == &end ? audio().getOutPoint() : player->getPositionSeconds();
        EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return head.getBounds().getCentreX() == juce::roundToInt (seconds * 50.0); }, 2000));
    };

    // The play head out of the way of the others.
    player->setPositionSeconds (5.0);
    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return play.getBounds().getCentreX() == 250; }, 2000)) << "the play head follows";

    dragHead (end, 300);
    EXPECT_NEAR (audio().getOutPoint(), 6.0, 0.03);
    EXPECT_NEAR (player->getOutPoint(), 6.0, 0.03);
    EXPECT_EQ (screen.outField().getText(), "00:06:00");

    dragHead (start, 400);
    EXPECT_DOUBLE_EQ (audio().getInPoint(), audio().getOutPoint()) << "held to the out point";

    // The two heads now lie on each other: the fields part them.
    screen.type (screen.inField(), "1");
    screen.type (screen.outField(), "10");
    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return start.getBounds().getCentreX() == 50 && end.getBounds().getCentreX() == 500; }, 2000));
    EXPECT_EQ (play.getBounds().getCentreX(), 300) << "the play position is held within the section";

    dragHead (end, 400);
    EXPECT_NEAR (audio().getOutPoint(), 8.0, 0.03);
    dragHead (end, 560);
    EXPECT_DOUBLE_EQ (audio().getOutPoint(), 10.0) << "held to the file's length";
    EXPECT_DOUBLE_EQ (player->getOutPoint(), 10.0);

    dragHead (start, -60);
    EXPECT_DOUBLE_EQ (audio().getInPoint(), 0.0);
    EXPECT_DOUBLE_EQ (player->getInPoint(), 0.0);

    dragHead (start, 100);
    dragHead (end, 40);
    EXPECT_NEAR (audio().getInPoint(), 2.0, 0.03);
    EXPECT_NEAR (audio().getOutPoint(), 0.8, 0.03) << "not held to the in point";
    EXPECT_DOUBLE_EQ (player->getOutPoint(), audio().getOutPoint());

    screen.type (screen.outField(), "10");
    widgettest::click (view, { 150, 100 });
    EXPECT_NEAR (player->getPositionSeconds(), 3.0, 0.01) << "a click seeks";
    EXPECT_NEAR (audio().getInPoint(), 2.0, 0.03) << "the points stay";
    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return play.getBounds().getCentreX() == 150; }, 2000));

    screen.click (screen.button ("playStopButton"));
    ASSERT_TRUE (player->isPlaying());
    dragHead (play, 350);
    EXPECT_NEAR (player->getPositionSeconds(), 7.0, 0.05);
    EXPECT_TRUE (player->isPlaying());
    player->stop (false);
}

// Typed times commit as the markers do, within the same limits: the in point within 0 and the out
// point, the out point only within the file's length.
TEST_F (AudioCuePagesTest, TypedTimesCommitWithinTheMarkersLimits)
{
    audio().setAudioFileName (tone ("ten.wav", 10.0).getFullPathName());
    SourcePageOnScreen screen (audio(), *dataModule);

    // The fields show the points' milliseconds truncated, through the format's single-precision step.
    const struct { bool in; const char* text; double in_, out; const char* inText; const char* outText; } cases[] =
    {
        { false, "00:08:00", 0.0,   8.0,  "00:00:00", "00:08:00" },
        { true,  "2.5",      2.5,   8.0,  "00:02:50", "00:08:00" },
        { true,  "00:09:00", 8.0,   8.0,  "00:08:00", "00:08:00" },
        { true,  "0",        0.0,   8.0,  "00:00:00", "00:08:00" },
        { false, "01:00:00", 0.0,   10.0, "00:00:00", "00:10:00" },
        { true,  "1.011",    1.011, 10.0, "00:01:00", "00:10:00" },   // 1010.99… ms, rounded it showed 00:01:01
        { true,  "00:00:29", 0.29,  10.0, "00:00:28", "00:10:00" },
        { false, "00:00:10", 0.29,  0.1,  "00:00:28", "00:00:10" },   // an end before the in point stays
        { false, "00:09:03", 0.29,  9.03, "00:00:28", "00:09:02" },
    };

    for (auto& c : cases)
    {
        screen.type (c.in ? screen.inField() : screen.outField(), c.text);

        EXPECT_DOUBLE_EQ (audio().getInPoint(), c.in_) << c.text;
        EXPECT_DOUBLE_EQ (audio().getOutPoint(), c.out) << c.text;
        EXPECT_EQ (screen.inField().getText(), c.inText) << c.text;
        EXPECT_EQ (screen.outField().getText(), c.outText) << c.text;
    }
}

// A file from elsewhere may be a FIFO, a folder or a WAV whose header claims far more than it holds:
// the page opens at once, draws at once, and the waveform reads no more than the file holds.
TEST_F (AudioCuePagesTest, StrangeFilesNeitherHoldThePageNorOverstateTheWaveform)
{
    const auto fifo = folder.getChildFile ("pipe.wav");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    // 1 Hz, 16-bit mono, a data size of 0x7ffffff0 over 4 kB of data.
    const auto damaged = folder.getChildFile ("damaged.wav");
    {
        juce::MemoryOutputStream out;
        const int dataBytes = 4096;
        out.write ("RIFF", 4);  out.writeInt (36 + dataBytes);  out.write ("WAVE", 4);
        out.write ("fmt ", 4);  out.writeInt (16);  out.writeShort (1);  out.writeShort (1);
        out.writeInt (1);  out.writeInt (2);  out.writeShort (2);  out.writeShort (16);
        out.write ("data", 4);  out.writeInt (0x7ffffff0);

        for (int i = 0; i < dataBytes / 2; ++i)
            out.writeShort ((short) ((i % 2) != 0 ? 8000 : -8000));

        ASSERT_TRUE (damaged.replaceWithData (out.getData(), out.getDataSize()));
    }

    // At most what the whole file could hold as 16-bit frames, header and all.
    const auto framesHeld = damaged.getSize() / 2;
    const auto aFolder = folder.getChildFile ("sounds.wav");
    ASSERT_TRUE (aFolder.createDirectory());

    // Should anything open the FIFO, a writer comes by after a while and lets it go, so that the test
    // fails instead of hanging.
    std::atomic<bool> done { false };
    std::thread unblocker ([&]
    {
        for (int waited = 0; waited < 8000 && ! done; waited += 50)
            juce::Thread::sleep (50);

        if (! done)
            if (const auto fd = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
                ::close (fd);
    });

    struct Case { juce::File file; double maxSeconds; };

    for (const auto& c : { Case { fifo, 0.0 }, Case { damaged, (double) framesHeld }, Case { aFolder, 0.0 } })
    {
        const auto name = c.file.getFileName();
        audio().setAudioFileName (c.file.getFullPathName());

        const auto start = juce::Time::getMillisecondCounterHiRes();
        {
            SourcePageOnScreen screen (audio(), *dataModule);
            screen.page.refreshFromCue();
            screen.thumbnail().createComponentSnapshot (screen.thumbnail().getLocalBounds());
            EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 3000.0) << name << ": the page was held";

            ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return ! screen.thumbnail().isOpeningFile(); }, 10000)) << name;
            EXPECT_GE (screen.thumbnail().getTotalLength(), c.maxSeconds > 0.0 ? c.maxSeconds * 0.9 : 0.0) << name;
            EXPECT_LE (screen.thumbnail().getTotalLength(), c.maxSeconds) << name;
            EXPECT_EQ (screen.label ("filePathLabel").getText(), c.maxSeconds > 0.0 ? c.file.getFullPathName() : "No Audio File Selected") << name;

            const auto drawStart = juce::Time::getMillisecondCounterHiRes();
            screen.thumbnail().createComponentSnapshot (screen.thumbnail().getLocalBounds());
            EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - drawStart, 3000.0) << name << ": drawing was held";
        }

        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 8000.0) << name;
    }

    done = true;
    unblocker.join();
}

// Without a width or a length to divide by, a drag or a click changes nothing.
TEST_F (AudioCuePagesTest, AViewWithoutWidthOrLengthChangesNothing)
{
    const auto file = tone ("ten.wav", 10.0).getFullPathName();

    for (auto [path, width] : { std::make_pair (file, 0), std::make_pair (files.folder.getChildFile ("none.wav").getFullPathName(), 500) })
    {
        audio().setAudioFileName (path);
        audio().setInPoint (1.0);
        audio().setOutPoint (9.0);
        AudioCueThumbnail view (&audio(), *dataModule);
        view.setBounds (0, 0, width, 100);
        view.reloadSource();

        if (width == 0)
            ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return view.getTotalLength() > 0.0; }, 10000));

        const auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();

        for (auto* head : view.getChildren())
        {
            const juce::MouseEvent press (source, {}, {}, 0, 0, 0, 0, 0, head, head, now, {}, now, 1, false);
            head->mouseDown (press);
            head->mouseDrag (press.withNewPosition (juce::Point<float> (30.0f, 0.0f)));
        }

        EXPECT_DOUBLE_EQ (audio().getInPoint(), 1.0) << width;
        EXPECT_DOUBLE_EQ (audio().getOutPoint(), 9.0) << width;
    }
}

//==============================================================================
// The faders: names, ranges, the pair written and shown, the bottom, and a double click to unity.
TEST_F (AudioCuePagesTest, AudioCueFadersWriteTheirPairAndShowDecibels)
{
    AudioCueLevelsEditor page (&audio(), *dataModule, false);
    widgettest::Window window (page, { 0, 0, 600, 400 });

    auto* master = dynamic_cast<AudioCueLevelChannel*> (page.findChildWithID ("GrandMaster"));
    ASSERT_NE (master, nullptr);
    EXPECT_EQ (master->getY(), 4);
    EXPECT_EQ (find<juce::Label> (*master, "channelLabel")->getText(), "Master");

    for (int index = 0; index < 16; index += 2)
    {
        auto* strip = dynamic_cast<AudioCueLevelChannel*> (page.findChildWithID ("ChMaster" + juce::String (index)));
        ASSERT_NE (strip, nullptr) << index;
        EXPECT_EQ (find<juce::Label> (*strip, "channelLabel")->getText(), juce::String (index + 1) + "/" + juce::String (index + 2));
        EXPECT_EQ (strip->getY(), 4);
        EXPECT_EQ (strip->getSlider().getMaximum(), 2.0);
        EXPECT_DOUBLE_EQ (strip->getSlider().getSkewFactor(), 0.3);
    }

    EXPECT_FALSE (find<juce::ComboBox> (page, "cmbTarget")->isVisible());
    EXPECT_FALSE (find<juce::Button> (page, "stopAfterFadeBtn")->isVisible());

    auto* pair = dynamic_cast<AudioCueLevelChannel*> (page.findChildWithID ("ChMaster2"));
    auto& value = *find<juce::Label> (*pair, "valueLabel");
    auto& slider = pair->getSlider();
    const auto& levels = *audio().getLevels();

    slider.setValue (0.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (levels.getChannelLevel (2), 0.5f);
    EXPECT_FLOAT_EQ (levels.getChannelLevel (3), 0.5f);
    EXPECT_FLOAT_EQ (levels.getChannelLevel (1), 1.0f);
    EXPECT_FLOAT_EQ (levels.getChannelLevel (4), 1.0f);
    EXPECT_EQ (value.getText(), "-6.02dB");

    // The bottom of the travel, then a double click back to unity.
    widgettest::click (slider, { slider.getWidth() / 2, slider.getHeight() - 1 });
    EXPECT_FLOAT_EQ (levels.getChannelLevel (2), 0.0f);
    EXPECT_EQ (value.getText(), "-oodB");

    widgettest::click (slider, { slider.getWidth() / 2, slider.getHeight() / 2 }, juce::ModifierKeys::leftButtonModifier, {}, 2);
    EXPECT_FLOAT_EQ (levels.getChannelLevel (3), 1.0f);
    EXPECT_EQ (value.getText(), "0.00dB");

    master->getSlider().setValue (2.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (levels.getMasterLevel(), 2.0);
}

// A fade cue chooses its target among the list's audio cues and takes over its levels at once; the
// stop toggle stores its state and marks the project changed.
TEST_F (AudioCuePagesTest, FadeCueChoosesItsTargetAndTakesOverItsLevels)
{
    otherAudio().setCueName ("Rain");
    otherAudio().getLevels()->setChannelLevel (4, 0.25f);
    otherAudio().getLevels()->setChannelLevel (5, 0.25f);
    otherAudio().getLevels()->setMasterLevel (0.75);
    ASSERT_TRUE (velmora::test::deliverPendingMessages());
    project().changed = false;

    AudioCueLevelsEditor page (&fade(), *dataModule, true);
    widgettest::Window window (page, { 0, 0, 600, 400 });
    auto& box = *find<juce::ComboBox> (page, "cmbTarget");

    EXPECT_TRUE (box.isVisible());
    EXPECT_EQ (find<juce::Label> (page, "labelTarget")->getText(), "Cue to fade:");
    EXPECT_EQ (page.findChildWithID ("GrandMaster")->getY(), 30);
    ASSERT_EQ (box.getNumItems(), 2);
    EXPECT_EQ (box.getItemText (1), "Rain");
    EXPECT_EQ (box.getSelectedId(), 0);

    box.setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (fade().getTargetCue(), otherAudio().getUid());
    EXPECT_FLOAT_EQ (fade().getLevels()->getChannelLevel (4), 0.25f) << "at once";
    EXPECT_DOUBLE_EQ (fade().getLevels()->getMasterLevel(), 0.75);

    velmora::test::dispatchMessages();
    EXPECT_EQ (box.getSelectedItemIndex(), 1);
    auto* pair = dynamic_cast<AudioCueLevelChannel*> (page.findChildWithID ("ChMaster4"));
    EXPECT_EQ (find<juce::Label> (*pair, "valueLabel")->getText(), "-12.04dB");
    EXPECT_TRUE (project().changed);

    project().changed = false;
    velmora::test::ChangeCounter fadeChanges { fade() };
    auto& stop = *find<juce::Button> (page, "stopAfterFadeBtn");
    widgettest::click (stop, stop.getLocalBounds().getCentre());
    EXPECT_TRUE (fade().isFadeAndStop());
    EXPECT_TRUE (stop.getToggleState());
    EXPECT_EQ (fadeChanges.take(), 0) << "the toggle refreshes no view";
    EXPECT_TRUE (project().changed);

    pair->getSlider().setValue (1.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (fade().getLevels()->getChannelLevel (5), 1.0f);
    EXPECT_FLOAT_EQ (otherAudio().getLevels()->getChannelLevel (5), 0.25f) << "the fade's own matrix";
}
