// The road of an operator who sends OSC from a cue in the real program: an OSC send cue dragged into a
// new list, a destination added in its destination editor and chosen, the message typed and tried
// with "Test", the cue fired, and the project saved with the destination. A UDP socket of the test on
// the loopback address receives what is sent.
#include "support/AppDriver.h"
#include "CueToolDrag.h"
#include "PopupChoices.h"
#include "SettingsXml.h"

#include <gtest/gtest.h>

// Named: the test sources are compiled in batches, where unnamed namespaces meet.
namespace oscsendcuesystemtest
{
    using namespace velmora::test;

    constexpr const char* window = "CueListWindow";

    /** A UDP socket on 127.0.0.1 that keeps the datagrams it receives. */
    struct Inbox
    {
        Inbox()                 { bound = socket.bindToPort (0, "127.0.0.1"); }
        int getPort() const     { return socket.getBoundPort(); }

        /** Reads what has arrived; true once at least count datagrams have come. */
        bool has (size_t count)
        {
            while (socket.waitUntilReady (true, 50) == 1)
            {
                char buffer[1024];
                const auto size = socket.read (buffer, (int) sizeof (buffer), false);

                if (size > 0)
                    datagrams.emplace_back (buffer, (size_t) size);
            }

            return datagrams.size() >= count;
        }

        juce::DatagramSocket socket { false };
        bool bound = false;
        std::vector<juce::MemoryBlock> datagrams;
    };

    /** The OSC form of "/sys/go" with int32 7, float32 1.5 and the string "two words": each part padded
        with zeros to four bytes, numbers big-endian. */
    juce::MemoryBlock expectedMessage()
    {
        juce::MemoryOutputStream out;
        auto padded = [&out] (const char* text)
        {
            const auto length = std::strlen (text);
            out.write (text, length);

            for (auto i = length; i < (length / 4 + 1) * 4; ++i)
                out.writeByte (0);
        };

        padded ("/sys/go");
        padded (",ifs");
        out.writeIntBigEndian (7);
        out.writeFloatBigEndian (1.5f);
        padded ("two words");
        return out.getMemoryBlock();
    }
}

using namespace oscsendcuesystemtest;

TEST (OscSendCueSystem, AMessageIsTypedTestedFiredAndSentToADestinationAddedInPlace)
{
    AppDriver app;
    SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" }, { "ShowSaveDialogOnClose", "0" } });
    const auto project = app.appSupportFile ("Osc.rack2");
    {
        juce::FileOutputStream out (project);
        juce::ValueTree ("VelmoraProjectFile", { { "isTemplate", false } }).writeToStream (out);
    }

    Inbox inbox;
    ASSERT_TRUE (inbox.bound);
    const auto port = inbox.getPort();

    ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
    ASSERT_TRUE (app.waitForComponent ("createButton")) << app.getProgramOutput();
    ASSERT_TRUE (app.send ("LoadProject", args ({ { "projectPath", project.getFullPathName() } })).ok()) << app.getProgramOutput();

    // A new list in its window, and the toolbar's "Send OSC" (the seventh type) dragged onto its tree.
    ASSERT_TRUE (app.click ("createButton").ok());
    ASSERT_TRUE (app.waitForComponent ("cueListUiComp", AppDriver::defaultTimeoutMs, window)) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("cueListUiComp", window)) << window << " closed again by itself";

    ASSERT_TRUE (app.mouseGesture ("toolBar", dragCueToolOntoList (6, window), window).ok()) << app.getProgramOutput();

    // The drop puts the cue into a new group: its row is the second.
    AppDriver::Gesture cueRow;
    cueRow.point = juce::Point<float> (150.0f, 50.0f);
    ASSERT_TRUE (app.waitUntil ([&] { return app.mouseGesture ("cueListUiComp", cueRow, window).ok() && app.waitForComponent ("addressEditor", 1000, window); }))
        << "the OSC page of the new cue" << app.getProgramOutput();
    EXPECT_EQ (app.getText ("addressEditor", window), "/");

    // The destination editor opens in a call-out box; the new destination appears in the page's box.
    ASSERT_TRUE (app.click ("btnDestination", window).ok());
    ASSERT_TRUE (app.waitForComponent ("btnAddNew")) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("btnAddNew")) << "the call-out closed again by itself";
    ASSERT_TRUE (app.setText ("nameEditor", "Dump").ok());
    ASSERT_TRUE (app.setText ("ipEditor", "127.0.0.1").ok());
    ASSERT_TRUE (app.setText ("portEditor", juce::String (port)).ok());
    ASSERT_TRUE (app.click ("btnAddNew").ok());
    EXPECT_TRUE (app.pressKey ("escape", "btnAddNew").ok());

    ASSERT_TRUE (app.waitUntil ([&] { return app.click ("cmbDestination", window).ok()
                                             && app.waitUntil ([&] { return ! popupItems (app).isEmpty(); }, 1000); }, 10000))
        << app.getProgramOutput();
    ASSERT_TRUE (chooseFromMenu (app, "Dump")) << app.getProgramOutput();
    EXPECT_TRUE (app.waitForText ("cmbDestination", "Dump", AppDriver::defaultTimeoutMs, window));

    // "Test" sends the typed line at once, committed first; GO sends the cue's message once more.
    ASSERT_TRUE (app.setText ("addressEditor", "/sys/go 7 1.5 \"two words\"", window).ok());
    ASSERT_TRUE (app.click ("testButton", window).ok());
    ASSERT_TRUE (app.waitUntil ([&] { return inbox.has (1); }));
    EXPECT_EQ (inbox.datagrams[0], expectedMessage());

    EXPECT_TRUE (app.click ("goButton", window).ok());
    ASSERT_TRUE (app.waitUntil ([&] { return inbox.has (2); }));
    EXPECT_EQ (inbox.datagrams[1], expectedMessage());

    // Saved: the destination and the cue's choice of it.
    ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x100012" } })).ok());
    juce::ValueTree saved, destinations;
    ASSERT_TRUE (app.waitUntil ([&]
    {
        juce::MemoryBlock bytes;
        saved = project.loadFileAsData (bytes) ? juce::ValueTree::readFromData (bytes.getData(), bytes.getSize()) : juce::ValueTree();
        destinations = saved.getChildWithName ("CueLists").getChildWithName ("OSCdestinations");
        return destinations.getNumChildren() == 1;
    })) << "the saved project holds the destination";
    EXPECT_EQ (destinations.getChild (0)["name"].toString(), "Dump");
    EXPECT_EQ (destinations.getChild (0)["ip"].toString(), "127.0.0.1");
    EXPECT_EQ ((int) destinations.getChild (0)["port"], port);

    std::function<juce::ValueTree (const juce::ValueTree&)> findOscCue = [&] (const juce::ValueTree& tree)
    {
        if (tree["address"].toString() == "/sys/go")
            return tree;

        for (const auto& child : tree)
            if (auto found = findOscCue (child); found.isValid())
                return found;

        return juce::ValueTree();
    };

    EXPECT_EQ (findOscCue (saved)["destination"].toString(), destinations.getChild (0)["uid"].toString())
        << "the cue names the destination it was given";

    EXPECT_TRUE (app.quit().ok());
    EXPECT_EQ (app.waitForExit (AppDriver::exitTimeoutMs), 0) << app.getProgramOutput();
}
