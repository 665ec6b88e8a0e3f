// The global OSC remote's page over the data module's real remote: the status texts, fields applied on
// Return and on focus loss (through the text editors' own messages), the ports the remote accepts, the
// loopback binding that the page's network switch opens, feedback reaching the host and port typed in
// and stopping when they are emptied, the address list, the edits marking the project changed, and the
// dialog of its own with its OK button.

#include "app/ProjectFixture.h"
#include "ui/options/OptionsTestKit.h"
#include "support/LoopbackPorts.h"

#include "app/SettingsKeys.h"
#include "controllers/GlobalOscController.h"
#include "engine/AudioCore.h"
#include "engine/GraphProcessor.h"
#include "ui/options/GlobalOscControlOptions.h"
#include "ui/options/ProjectOptionsWindow.h"

using namespace velmora::test;
using optionstest::findByTestId;

namespace
{
    struct GlobalOscControlOptionsTest  : public ProjectFixture
    {
        static constexpr int waitMs = 10000;

        static int freePort()    { return velmora::test::LoopbackPorts::freeUdp(); }

        /** The local address ("127.0.0.1", "0.0.0.0") the socket table shows bound to the UDP port, or
            empty when none. */
        static juce::String boundAddress (int port)
        {
            juce::StringArray lines;
            lines.addLines (juce::File ("/proc/net/udp").loadFileAsString());

            for (auto& line : lines)
            {
                const auto local = juce::StringArray::fromTokens (line.trim(), " ", {})[1];

                if (local.fromFirstOccurrenceOf (":", false, false).getHexValue32() != port)
                    continue;

                const auto ip = (juce::uint32) local.upToFirstOccurrenceOf (":", false, false).getHexValue64();
                return juce::String (ip & 0xff) + "." + juce::String ((ip >> 8) & 0xff) + "."
                     + juce::String ((ip >> 16) & 0xff) + "." + juce::String (ip >> 24);
            }

            return {};
        }

        void SetUp() override
        {
            ASSERT_TRUE (deliverPendingMessages());
            ASSERT_FALSE (project().changed);
        }

        ~GlobalOscControlOptionsTest() override
        {
            page.reset();
            remote().setEnabled (false);
        }

        GlobalOscController& remote()       { return dataModule->getGlobalOscController(); }

        /** Switches the remote on at a port nothing holds (the default one can be held by another program);
            before the page opens, which shows the ports it opened with. */
        void switchOn()
        {
            remote().setInputPort (freePort());
            remote().setEnabled (true);
        }

        void open (bool withOk = false)     { page = std::make_unique<GlobalOscControlOptions> (remote(), withOk); }

        template <typename T>
        T& child (const juce::String& id)
        {
            auto* found = findByTestId<T> (*page, id);
            jassert (found != nullptr);
            return *found;
        }

        juce::String status()               { return child<juce::Label> ("status").getText(); }

        /** Types the text over the field's content and presses Return, as the user does. */
        void typeAndReturn (const juce::String& field, const juce::String& text)
        {
            auto& editor = child<juce::TextEditor> (field);
            editor.setText (text, true);
            editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            dispatchMessages();
        }

        /** Types the text and moves the focus elsewhere. */
        void typeAndLeave (const juce::String& field, const juce::String& text)
        {
            auto& editor = child<juce::TextEditor> (field);
            editor.setText (text, true);
            editor.focusLost (juce::Component::focusChangedByMouseClick);
            dispatchMessages();
        }

        void click (const juce::String& id)
        {
            child<juce::Button> (id).triggerClick();
            dispatchMessages();
        }

        /** The next feedback datagram's OSC address that the socket reads within the time, or empty. */
        static juce::String receiveAddress (juce::DatagramSocket& socket, int timeoutMs)
        {
            char buffer[1024] = {};

            if (socket.waitUntilReady (true, timeoutMs) <= 0 || socket.read (buffer, (int) sizeof (buffer) - 1, false) <= 0)
                return {};

            return juce::String (buffer);
        }

        /** Reads feedback until the last message a tempo change sends arrives; false when it does not. */
        static bool receiveTempoFeedback (juce::DatagramSocket& socket)
        {
            for (auto address = receiveAddress (socket, waitMs); address.isNotEmpty(); address = receiveAddress (socket, waitMs))
                if (address == "/Velmora/TempoChange")
                    return true;

            return false;
        }

        void changeTempo (double bpm)
        {
            dataModule->getAudioCore().getGraphProcessor().setTempo (bpm);
            dispatchMessages();
        }

        std::unique_ptr<GlobalOscControlOptions> page;
    };
}

TEST_F (GlobalOscControlOptionsTest, ADisabledRemoteSaysSoAndANewInputPortIsStoredButNotBound)
{
    open();
    EXPECT_EQ (status(), "Status:\nOSC not enabled");
    EXPECT_FALSE (child<juce::ToggleButton> ("enableOsc").getToggleState());
    EXPECT_EQ (child<juce::TextEditor> ("inputPort").getText(), "50055");
    EXPECT_EQ (child<juce::TextEditor> ("outputPort").getText(), "50056");
    EXPECT_EQ (child<juce::TextEditor> ("hostIp").getText(), "");
    EXPECT_EQ (page->getWidth(), 400);
    EXPECT_EQ (page->getHeight(), 500);

    const auto port = freePort();
    typeAndReturn ("inputPort", juce::String (port));
    EXPECT_EQ (remote().inputPort, port);
    EXPECT_EQ (boundAddress (port), "") << "a switched-off remote bound its receiver";
    EXPECT_EQ (status(), "Status:\nOSC not enabled");
    EXPECT_TRUE (project().changed) << "the new port is saved with the project";
}

TEST_F (GlobalOscControlOptionsTest, SwitchedOnItListensOnLoopbackUntilTheNetworkSwitchOpensIt)
{
    const auto port = freePort();
    remote().setInputPort (port);
    project().changed = false;
    open();

    click ("enableOsc");
    EXPECT_TRUE (remote().enabled);
    EXPECT_TRUE (project().changed);
    EXPECT_EQ (status(), "Status:\nInput connected\nOutput not connected\n");
    EXPECT_EQ (boundAddress (port), "127.0.0.1");

    auto& network = child<juce::ToggleButton> ("listenOnNetwork");
    EXPECT_FALSE (network.getToggleState());
    EXPECT_GT (network.getY(), child<juce::TextEditor> ("inputPort").getBottom()) << "the switch sits under the ports";

    click ("listenOnNetwork");
    EXPECT_TRUE (appSettings->getBoolValue (SettingsKeys::oscListenOnAllInterfaces, false));
    EXPECT_EQ (boundAddress (port), "0.0.0.0");

    click ("listenOnNetwork");
    EXPECT_EQ (boundAddress (port), "127.0.0.1");

    click ("enableOsc");
    EXPECT_EQ (status(), "Status:\nOSC not enabled");
    EXPECT_EQ (boundAddress (port), "");
}

TEST_F (GlobalOscControlOptionsTest, OnlyUsableInputPortsAreBound)
{
    switchOn();
    open();

    // A port another receiver holds: the framework's sockets share ports, ours are refused.
    juce::DatagramSocket other (false);
    ASSERT_TRUE (other.bindToPort (0, "127.0.0.1"));
    const auto held = other.getBoundPort();
    const auto port = freePort();

    struct Case { juce::String typed; int stored; bool connected; };
    const Case cases[] = {
        { juce::String (port) + "x", port, true },
        { "no digits", 0, false },
        { juce::String (port), port, true },
        { "70000", 70000, false },
        { juce::String (held), held, false },
        { " " + juce::String (port), port, true },
        // Read as the C library reads a number: a sign is taken.
        { "-5", -5, false },
        { "+" + juce::String (port), port, true },
        { "+ 5", 0, false },
        { "99999999999", std::numeric_limits<int>::max(), false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        typeAndLeave ("inputPort", c.typed);
        EXPECT_EQ (remote().inputPort, c.stored);
        EXPECT_EQ (remote().isInputConnected(), c.connected);
        EXPECT_EQ (status(), juce::String ("Status:\n") + (c.connected ? "Input connected\n" : "Input not connected\n")
                             + "Output not connected\n");
    }

}

// Every status, from one line to three, has the lines it needs above the address list's caption.
TEST_F (GlobalOscControlOptionsTest, TheStatusLinesStayClearOfTheAddressList)
{
    juce::DatagramSocket feedback (false);
    ASSERT_TRUE (feedback.bindToPort (0, "127.0.0.1"));

    // The page shows the ports it opened with and applies them again with each field's Return.
    remote().setInputPort (freePort());
    open();

    auto expectRoom = [this] (const char* step)
    {
        auto& label = child<juce::Label> ("status");
        auto& addresses = child<juce::Label> ("addressList");
        const auto lines = juce::StringArray::fromLines (label.getText().trimEnd()).size();
        const auto textArea = label.getBorderSize().subtractedFrom (label.getLocalBounds());
        EXPECT_GE ((float) textArea.getHeight(), (float) lines * label.getFont().getHeight()) << step << ": " << label.getText();
        EXPECT_LE (label.getBottom(), addresses.getY()) << step;
    };

    expectRoom ("off");
    remote().setEnabled (true);
    dispatchMessages();
    typeAndReturn ("hostIp", "127.0.0.1");
    typeAndReturn ("outputPort", juce::String (feedback.getBoundPort()));
    ASSERT_EQ (status(), "Status:\nInput connected\nOutput connected\n");
    expectRoom ("connected");

    // The same at the page's size in its own dialog, with the OK button.
    open (true);
    expectRoom ("own dialog");

    // And as the page of the project options, which gives it less height.
    ProjectOptionsWindow options (projects(), *dataModule);
    auto& projectPage = optionstest::showTab (*options.tabbedComponent, 2);
    auto* status = findByTestId<juce::Label> (projectPage, "status");
    auto* addresses = findByTestId<juce::Label> (projectPage, "addressList");
    ASSERT_NE (status, nullptr);
    ASSERT_NE (addresses, nullptr);
    ASSERT_EQ (status->getText(), "Status:\nInput connected\nOutput connected\n");
    EXPECT_GE ((float) status->getBorderSize().subtractedFrom (status->getLocalBounds()).getHeight(), 3.0f * status->getFont().getHeight())
        << "project options";
    EXPECT_LE (status->getBottom(), addresses->getY()) << "project options";
}

TEST_F (GlobalOscControlOptionsTest, FeedbackGoesToTheHostAndPortTypedInAndStopsWhenEitherIsUnusable)
{
    switchOn();
    open();

    juce::DatagramSocket first (false), second (false);
    ASSERT_TRUE (first.bindToPort (0, "127.0.0.1"));
    ASSERT_TRUE (second.bindToPort (0, "127.0.0.1"));
    ASSERT_GE (first.getBoundPort(), 1000);
    ASSERT_GE (second.getBoundPort(), 1000);

    typeAndReturn ("hostIp", "127.0.0.1");
    typeAndReturn ("outputPort", "999");
    EXPECT_EQ (status(), "Status:\nInput connected\nOutput not connected\n");

    typeAndReturn ("outputPort", "+" + juce::String (first.getBoundPort()));
    EXPECT_EQ (remote().outputPort, first.getBoundPort());
    EXPECT_EQ (status(), "Status:\nInput connected\nOutput connected\n");
    changeTempo (133.0);
    EXPECT_TRUE (receiveTempoFeedback (first));

    // An empty host: the old sender must not go on sending.
    typeAndReturn ("hostIp", "");
    EXPECT_EQ (status(), "Status:\nInput connected\nOutput not connected\n");
    changeTempo (134.0);

    typeAndReturn ("hostIp", "127.0.0.1");
    typeAndReturn ("outputPort", "999");
    changeTempo (135.0);

    typeAndReturn ("outputPort", juce::String (second.getBoundPort()));
    changeTempo (136.0);
    EXPECT_TRUE (receiveTempoFeedback (second));

    // Everything sent before the second socket's datagram has arrived by now.
    int late = 0;

    while (receiveAddress (first, 0).isNotEmpty())
        ++late;

    EXPECT_EQ (late, 0) << "feedback went on to the old destination after it was made unusable";
}

// A host that cannot be found (a name not yet announced) keeps the output connected, looked up again,
// but the status does not say it is connected while nothing can go out; a host that is found is.
TEST_F (GlobalOscControlOptionsTest, AnOutputWhoseHostIsNotFoundIsNotShownConnected)
{
    switchOn();
    open();

    juce::DatagramSocket feedback (false);
    ASSERT_TRUE (feedback.bindToPort (0, "127.0.0.1"));
    typeAndReturn ("outputPort", juce::String (feedback.getBoundPort()));
    typeAndReturn ("hostIp", "no-such-host.invalid");
    EXPECT_TRUE (remote().isOutputConnected());
    EXPECT_FALSE (remote().isOutputReachable());
    EXPECT_EQ (status(), "Status:\nInput connected\nOutput not connected\n");

    // It stays so through the look-ups that follow, and nothing goes out.
    dispatchMessagesUntil ([] { return false; }, 2 * OscOutputSocket::retryIntervalMs + 500);
    EXPECT_EQ (status(), "Status:\nInput connected\nOutput not connected\n");
    changeTempo (137.0);
    EXPECT_EQ (receiveAddress (feedback, 200), juce::String());

    typeAndReturn ("hostIp", "127.0.0.1");
    EXPECT_EQ (status(), "Status:\nInput connected\nOutput connected\n");
    changeTempo (138.0);
    EXPECT_TRUE (receiveTempoFeedback (feedback));
}

TEST_F (GlobalOscControlOptionsTest, UnchangedValuesDoNothing)
{
    switchOn();
    open();
    dispatchMessages();
    project().changed = false;
    ChangeCounter changes (remote());

    typeAndReturn ("inputPort", juce::String (remote().inputPort));
    typeAndLeave ("outputPort", juce::String (remote().outputPort));
    typeAndLeave ("hostIp", remote().hostIp);
    EXPECT_EQ (changes.take(), 0);
    EXPECT_FALSE (project().changed);
}

TEST_F (GlobalOscControlOptionsTest, TheAddressListNamesEveryIPv4AddressOnceInInterfaceOrder)
{
    open();
    juce::StringArray expected;

    for (auto& address : juce::IPAddress::getAllAddresses (false))
        expected.addIfNotAlreadyThere (address.toString());

    ASSERT_TRUE (expected.contains ("127.0.0.1"));
    EXPECT_EQ (child<juce::Label> ("addressList").getText(), "Local Ip Address:\n\n" + expected.joinIntoString ("\n"));
}

TEST_F (GlobalOscControlOptionsTest, ItsOwnDialogIsUntitledWithItsOkButtonWhichClosesIt)
{
    juce::Component::SafePointer<juce::DialogWindow> dialog (GlobalOscControlOptions::launch (*dataModule));
    ASSERT_NE (dialog, nullptr);
    dispatchMessages();

    EXPECT_EQ (dialog->getProperties()["window-id"].toString(), "OSC Control Options");
    EXPECT_EQ (dialog->getName(), "");
    EXPECT_EQ (dialog->getBackgroundColour(), juce::Colour (0xff3b3b3b));

    auto* content = dynamic_cast<GlobalOscControlOptions*> (dialog->getContentComponent());
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->getWidth(), 400);
    EXPECT_EQ (content->getHeight(), 500);

    auto* ok = findByTestId<juce::Button> (*content, "okButton");
    ASSERT_NE (ok, nullptr);
    EXPECT_TRUE (ok->isVisible());
    EXPECT_EQ (ok->getBounds(), juce::Rectangle<int> (content->getWidth() - 100, content->getHeight() - 40, 90, 32));

    ok->triggerClick();
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return dialog == nullptr; }, waitMs));
}

TEST_F (GlobalOscControlOptionsTest, ItsOwnDialogClosesWithItsProject)
{
    // Its fields show this project's remote: applied after the project went, they would change the next.
    juce::Component::SafePointer<juce::DialogWindow> dialog (GlobalOscControlOptions::launch (*dataModule));
    ASSERT_NE (dialog, nullptr);
    dispatchMessages();

    ASSERT_TRUE (closeProject (false));
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return dialog == nullptr; }, waitMs));
}

TEST_F (GlobalOscControlOptionsTest, AFieldLeftWithTextWhenItsProjectGoesAppliesNothing)
{
    // The closing takes the focus from the field, which applies a field left by the user: what was
    // typed for the project that went must not reach the remote, which the next project keeps.
    const std::function<juce::Component*()> holders[] {
        [this] { return GlobalOscControlOptions::launch (*dataModule); },
        [this] { return &GlobalOscControlOptions::launchCallOut (*dataModule, { 100, 100, 20, 20 }); },
        [this]
        {
            // Shown on its "Osc Control" page.
            auto* dialog = ProjectOptionsWindow::launch (*dataModule, nullptr);
            std::function<juce::TabbedComponent* (juce::Component&)> findTabs = [&findTabs] (juce::Component& c) -> juce::TabbedComponent*
            {
                if (auto* tabs = dynamic_cast<juce::TabbedComponent*> (&c))
                    return tabs;

                for (auto* child : c.getChildren())
                    if (auto* tabs = findTabs (*child))
                        return tabs;

                return nullptr;
            };

            if (auto* tabs = findTabs (*dialog))
                tabs->setCurrentTabIndex (2);

            return dialog;
        }
    };

    for (const auto& launch : holders)
    {
        const auto before = remote().inputPort;
        juce::Component::SafePointer<juce::Component> holder (launch());
        ASSERT_NE (holder, nullptr);
        dispatchMessages();

        auto* field = findByTestId<juce::TextEditor> (*holder, "inputPort");
        ASSERT_NE (field, nullptr);
        field->grabKeyboardFocus();
        ASSERT_TRUE (dispatchMessagesUntil ([field] { return field->hasKeyboardFocus (false); }, waitMs));
        field->setText (juce::String (freePort()), false);

        ASSERT_TRUE (closeProject (false));
        EXPECT_TRUE (dispatchMessagesUntil ([&] { return holder == nullptr; }, waitMs));
        EXPECT_EQ (remote().inputPort, before);
    }
}
