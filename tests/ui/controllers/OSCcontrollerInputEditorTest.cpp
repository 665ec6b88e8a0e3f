/*
 * Tests the OSC input editor against a real controller that listens on a local UDP port. The base
 * fixture points the global settings at a temporary file, and the derived one adds a controller, a
 * fader and the editor in a window. Addresses reach the control in two ways: typed into the text
 * field, or learned from messages sent by the oscsend program. A change counter on the control
 * tells the test when such a message has arrived.
 */
#include "controllers/ControllerTestKit.h"
#include "controllers/OscTestKit.h"

#include "app/AppGlobals.h"
#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "controllers/OSCcontroller.h"
#include "ui/controllers/OSCcontrollerInputEditor.h"
#include "ui/shell/WidgetWindow.h"

namespace oscinputeditortest
{
    using namespace controllertest;

    /** Settings of its own, so that "renameOSCLearn" is seen and kept apart from other tests. */
    class InputEditorFixture  : public ControllerFixture
    {
    protected:
        InputEditorFixture()
        {
            jassert (appSettings == nullptr);
            // The global pointer does not own the settings. The member does, and it is already
            // built when this body runs.
            appSettings = settingsFile.get();
        }

        ~InputEditorFixture() override
        {
            // Cleared so that the global does not outlive the settings it points to. The editor of
            // a derived fixture is already destroyed by then.
            appSettings = nullptr;
            settingsFile->getFile().deleteFile();
        }

        std::unique_ptr<SettingsFile> settingsFile { std::make_unique<SettingsFile> (juce::File::createTempFile (".xml")) };
    };

    /** An OSC controller on a free port of 127.0.0.1 with one fader, and its input editor in a window. */
    class OSCcontrollerInputEditorTest  : public InputEditorFixture
    {
    protected:
        OSCcontrollerInputEditorTest()
        {
            controller = static_cast<OSCcontroller*> (manager().addController (std::make_unique<OSCcontroller> (getDataModule())));
            controller->setInputPort (osctest::findFreeUdpPort());
            control = static_cast<OSCcontrol*> (controller->addControl (VmControl::fader));
            changes = std::make_unique<velmora::test::ChangeCounter> (*control);
            // Delivers the change messages left from the set-up, so they do not raise the count
            // that oscsend waits on.
            velmora::test::dispatchMessages();
        }

        /** Sends one message with oscsend, as another program on this computer does, and waits until
            the control has been offered it. */
        void oscsend (const juce::String& address)
        {
            const auto before = changes->count;
            juce::ChildProcess process;
            ASSERT_TRUE (process.start (juce::StringArray { "oscsend", "127.0.0.1", juce::String (controller->getInputPort()),
                                                            address, "f", "0.5" }));
            process.waitForProcessToFinish (20000);
            EXPECT_EQ (process.getExitCode(), 0u);
            EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return changes->count > before; }, 20000)) << address;
            velmora::test::dispatchMessages();
        }

        void type (const juce::String& text)
        {
            editor.editAddress.grabKeyboardFocus();
            editor.editAddress.selectAll();
            // With the whole text selected the insert replaces it, and an empty string simply
            // deletes it.
            editor.editAddress.insertTextAtCaret (text);
            velmora::test::dispatchMessages();
        }

        // The manager takes the controller over, and the fader is made by that controller, so
        // these are plain pointers that end with the removal in the last test.
        OSCcontroller* controller = nullptr;
        OSCcontrol* control = nullptr;
        std::unique_ptr<velmora::test::ChangeCounter> changes;
        OSCcontrollerInputEditor editor;
        widgettest::Window window { editor, { 0, 0, 600, 400 } };
    };

    //==============================================================================
    TEST_F (OSCcontrollerInputEditorTest, WithoutAControlTheEditorIsDisabledAndShowsTheRenameSetting)
    {
        for (bool rename : { true, false })
        {
            appSettings->setValue (SettingsKeys::renameOSCLearn, rename);
            // Calling setControl reads the setting anew, so the switch follows a value that was
            // changed without the editor.
            editor.setControl (nullptr);
            EXPECT_FALSE (editor.isEnabled());
            EXPECT_TRUE (editor.editAddress.isEmpty());
            EXPECT_FALSE (editor.learnButton.getToggleState());
            EXPECT_EQ (editor.renameButton.getToggleState(), rename);
        }

        editor.setControl (control);
        EXPECT_TRUE (editor.isEnabled());
        EXPECT_EQ (editor.editAddress.getText(), "/Velmora");
        EXPECT_EQ (editor.editAddress.getBounds(), juce::Rectangle<int> (10, 43, 580, 24));
    }

    TEST_F (OSCcontrollerInputEditorTest, TypedAddressesAreCleanedIntoTheControlWhileTheFieldKeepsTheText)
    {
        editor.setControl (control);

        struct Case { const char* typed; const char* address; };
        // A leading slash is added, a trailing one dropped, and the pattern characters * and ? are
        // removed. The empty text shows that the fallback is "/Velmora" and not the previous
        // address, "/a/b".
        const Case cases[] = { { "mixer/fader1/", "/mixer/fader1" }, { "/a/*b?", "/a/b" }, { "", "/Velmora" },
                               { "/my fader", "/Velmora" } };

        for (const auto& c : cases)
        {
            type (c.typed);
            EXPECT_EQ (control->address.toString(), c.address) << c.typed;
            EXPECT_EQ (editor.editAddress.getText(), c.typed);
        }
    }

    TEST_F (OSCcontrollerInputEditorTest, LearningTakesTheNextPlainAddressAndRenamesOnlyWhileTheSwitchIsOn)
    {
        editor.setControl (control);

        struct Case { bool rename; const char* address; const char* name; };
        // The name comes from the last part of the address: "/Mixer/Fader1" gives "Fader1". With
        // the switch off the second address is learned, but the name stays "Fader1".
        const Case cases[] = { { true, "/Mixer/Fader1", "Fader1" }, { false, "/Mixer/Fader2", "Fader1" } };

        for (const auto& c : cases)
        {
            // A click toggles the switch, so it is clicked only when it differs from what the case
            // needs.
            if (editor.renameButton.getToggleState() != c.rename)
                widgettest::click (editor.renameButton, { 10, 10 });

            EXPECT_EQ (appSettings->getBoolValue (SettingsKeys::renameOSCLearn, true), c.rename) << "true when never set";

            widgettest::click (editor.learnButton, { 10, 10 });
            velmora::test::dispatchMessagesUntil ([&] { return editor.learnButton.getToggleState(); }, 20000);
            EXPECT_TRUE (control->learning);
            EXPECT_TRUE (editor.learnButton.getToggleState());

            // A pattern is not learned; learning goes on.
            oscsend ("/Mixer/*");
            EXPECT_TRUE (control->learning);
            EXPECT_TRUE (editor.learnButton.getToggleState());

            oscsend (c.address);
            EXPECT_FALSE (control->learning);
            EXPECT_FALSE (editor.learnButton.getToggleState());
            EXPECT_EQ (control->address.toString(), c.address);
            EXPECT_EQ (editor.editAddress.getText(), c.address);
            EXPECT_EQ (control->name, c.name) << "rename " << (int) c.rename;
        }

        // A second click ends learning without a message.
        widgettest::click (editor.learnButton, { 10, 10 });
        widgettest::click (editor.learnButton, { 10, 10 });
        velmora::test::dispatchMessagesUntil ([&] { return ! editor.learnButton.getToggleState(); }, 20000);
        EXPECT_FALSE (control->learning);
        // The address learned in the last case is still there, since no message came between the
        // two clicks.
        EXPECT_EQ (control->address.toString(), "/Mixer/Fader2");

        // A removed control leaves the editor alone; the editor empties itself when told.
        changes.reset();
        // The counter was made on the control, which goes away with its controller here, so it had
        // to be reset first.
        manager().removeController (controller);
        control = nullptr;
        // The editor was last given the control that is now gone, so this click must pass without
        // using it.
        widgettest::click (editor.learnButton, { 10, 10 });
        editor.setControl (nullptr);
        EXPECT_FALSE (editor.isEnabled());
    }
}
