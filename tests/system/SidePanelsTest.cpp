// The transport, audio performance and cue-list side panels of the running program, driven through its
// end-to-end test connection. One program start serves all checks.

#include <gtest/gtest.h>

#include "support/AppDriver.h"
#include "SettingsXml.h"

using velmora::test::AppDriver;
using velmora::test::SettingsXml;

namespace
{

    /** Clicks the roll-up button at the left of a panel's header and waits until the content shows
        or hides. */
    void rollUp (AppDriver& app, const juce::String& panelTitle, const juce::String& contentId, bool shouldBeRolledUp)
    {
        AppDriver::Gesture click;
        click.point = juce::Point<float> (13.0f, 11.0f);
        EXPECT_TRUE (app.mouseGesture (panelTitle, click, "MainWindow").ok()) << panelTitle;
        const auto isAsAsked = [&] { return app.isVisible (contentId) != shouldBeRolledUp; };
        EXPECT_TRUE (app.waitUntil (isAsAsked)) << panelTitle;
        EXPECT_TRUE (app.holdsFor (isAsAsked)) << panelTitle << " went back by itself";
    }

    /** Double-clicks the label, types the text into its editor and presses return. */
    void typeInto (AppDriver& app, const juce::String& labelId, const juce::String& text)
    {
        AppDriver::Gesture doubleClick;
        doubleClick.clickCount = 2;
        ASSERT_TRUE (app.mouseGesture (labelId, doubleClick).ok()) << labelId;
        ASSERT_TRUE (app.waitForComponent (labelId + "Editor")) << labelId;
        ASSERT_TRUE (app.staysVisible (labelId + "Editor")) << labelId << ": the editor closed again by itself";
        EXPECT_TRUE (app.setText (labelId + "Editor", text).ok()) << labelId;
        EXPECT_TRUE (app.pressKey ("return", labelId + "Editor").ok()) << labelId;
        EXPECT_TRUE (app.waitUntil ([&] { return ! app.isVisible (labelId + "Editor"); })) << labelId;
    }

    bool cueListWindowIsOpen (AppDriver& app)
    {
        return app.getScreenshot ({}, "CueListWindow").isValid();
    }
}

TEST (SidePanels, TransportPerformanceAndCueListPanelsWorkInTheProgram)
{
    AppDriver app;
    SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" } });
    ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
    ASSERT_TRUE (app.waitForComponent ("Cue Lists")) << app.getProgramOutput();

    // Transport & Tempo: the start values, then a tempo typed into the label's editor.
    for (auto [id, text] : { std::pair { "tempoLabel", "120.0" }, { "upperTimeLabel", "4" }, { "lowerTimeLabel", "4" },
                             { "timeLabel", "00:00:00" }, { "labelTempoLabel", "Tempo:" } })
        EXPECT_EQ (app.getText (id), text) << id;

    rollUp (app, "Transport & Tempo", "tempoLabel", false);

    typeInto (app, "tempoLabel", "98.5");
    EXPECT_TRUE (app.waitForText ("tempoLabel", "98.5"));

    // A numerator of 7 is taken; -3 is refused and the label shows 7 again.
    typeInto (app, "upperTimeLabel", "7");
    EXPECT_TRUE (app.waitForText ("upperTimeLabel", "7"));
    typeInto (app, "upperTimeLabel", "-3");
    EXPECT_TRUE (app.waitForText ("upperTimeLabel", "7"));
    EXPECT_EQ (app.getText ("lowerTimeLabel"), "4");

    // Rolled up again, so that the panels below stay within the window.
    rollUp (app, "Transport & Tempo", "tempoLabel", true);

    // Audio Performance: the dropout text turns into the device's count at its three-second tick.
    rollUp (app, "Audio Performance", "performanceGraph", false);
    const auto dropouts = app.getText ("dropoutLabel");
    EXPECT_TRUE (dropouts == "Dropouts detected: 0" || dropouts.startsWith ("Device dropouts reported: ")) << dropouts;
    EXPECT_TRUE (app.waitUntil ([&] { return app.getText ("dropoutLabel").startsWith ("Device dropouts reported: "); }, 15000));
    EXPECT_TRUE (app.click ("resetButton").ok());

    const auto graph = app.getScreenshot ("performanceGraph");
    ASSERT_TRUE (graph.isValid());
    const auto x = graph.getWidth() / 2;
    EXPECT_LT (graph.getPixelAt (x, graph.getHeight() - 2).getBrightness(), graph.getPixelAt (x, graph.getHeight() / 2).getBrightness() - 0.05f)
        << "the dark load line at the bottom of an idle graph";

    // Cue Lists: adding opens the new list's window; deleting it asks and closes the window.
    ASSERT_FALSE (cueListWindowIsOpen (app));
    EXPECT_TRUE (app.click ("createButton").ok());
    EXPECT_TRUE (app.waitUntil ([&] { return cueListWindowIsOpen (app); }));
    EXPECT_TRUE (app.holdsFor ([&] { return cueListWindowIsOpen (app); })) << "the list's window closed again by itself";

    AppDriver::Gesture firstRow;
    firstRow.point = juce::Point<float> (40.0f, 10.0f);
    EXPECT_TRUE (app.mouseGesture ("cueListBox", firstRow).ok());

    EXPECT_TRUE (app.click ("deleteButton").ok());
    ASSERT_TRUE (app.waitForComponent ("No"));
    ASSERT_TRUE (app.staysVisible ("No")) << "the question closed again by itself";
    EXPECT_TRUE (app.click ("No").ok());
    EXPECT_TRUE (app.waitUntil ([&] { return ! app.isVisible ("No"); }));
    EXPECT_TRUE (cueListWindowIsOpen (app)) << "\"No\" keeps the list";

    EXPECT_TRUE (app.click ("deleteButton").ok());
    ASSERT_TRUE (app.waitForComponent ("Yes"));
    ASSERT_TRUE (app.staysVisible ("Yes")) << "the question closed again by itself";
    EXPECT_TRUE (app.click ("Yes").ok());
    EXPECT_TRUE (app.waitUntil ([&] { return ! cueListWindowIsOpen (app); })) << "the deleted list's window closes";

    // The cue-list edits changed the project: the quit asks to save it first.
    EXPECT_TRUE (app.quit().ok());
    ASSERT_TRUE (app.waitForComponent ("No", AppDriver::defaultTimeoutMs, "Save Project?"));
    ASSERT_TRUE (app.staysVisible ("No", "Save Project?")) << "\"Save Project?\" closed again by itself";
    EXPECT_TRUE (app.click ("No", "Save Project?").ok());
    EXPECT_EQ (app.waitForExit (AppDriver::exitTimeoutMs), 0) << app.getProgramOutput();
}
