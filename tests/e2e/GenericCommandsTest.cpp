/*
 * Runs the generic commands against real JUCE windows in the test's own process. The fixture
 * builds two desktop windows full of tagged components, and each test sends commands through a
 * CentreLink, then checks both the reply and what the components recorded. A click, key or menu
 * choice may take effect only after its reply, so tests dispatch messages until the effect shows
 * before they count it. Error texts are compared word for word, so rewording one in the program
 * means changing it here.
 */
#include "e2e/CentreLink.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

using vadozurev::e2e::test::CentreLink;
using Reply = velmora::test::DriverConnection::Reply;

namespace
{
    // Returns the component it was given, so that tagging can be nested in a call to
    // Window::place.
    template <typename ComponentType>
    ComponentType& tag (ComponentType& component, const char* testId)
    {
        component.getProperties().set ("test-id", testId);
        return component;
    }

    /** Counts the mouse presses and records the keys it receives. */
    struct Recorder  : public juce::Component
    {
        Recorder()                                          { setWantsKeyboardFocus (true); }
        void mouseDown (const juce::MouseEvent&) override   { ++downs; }
        void mouseUp (const juce::MouseEvent&) override     { ++ups; }
        // Returning true consumes the key, so it is not offered to the parent components as well.
        bool keyPressed (const juce::KeyPress& key) override { keys.add (key); return true; }

        int downs = 0, ups = 0;
        juce::Array<juce::KeyPress> keys;
    };

    // One flat colour, so that a screenshot can be checked by a single pixel.
    struct RedBox  : public juce::Component
    {
        void paint (juce::Graphics& g) override     { g.fillAll (juce::Colours::red); }
    };

    /** Gives focus to its one child, which has no test-id of its own. */
    struct Group  : public juce::Component
    {
        // The group itself does not ask for keyboard focus, only the child does, so grabbing the
        // focus for the group passes it on to the child.
        Group()
        {
            inner.setWantsKeyboardFocus (true);
            addAndMakeVisible (inner);
        }

        void resized() override     { inner.setBounds (getLocalBounds()); }

        juce::Component inner;
    };

    // Used as the command's id and, through addCommandItem, as the id of its menu item, which is
    // why the menu test looks for it in both records.
    constexpr int undoCommand = 0x2001;

    struct CommandTarget  : public juce::ApplicationCommandTarget
    {
        // Ends the chain of targets here: a command this one did not know would go nowhere else.
        juce::ApplicationCommandTarget* getNextCommandTarget() override     { return nullptr; }
        void getAllCommands (juce::Array<juce::CommandID>& ids) override     { ids.add (undoCommand); }

        void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo& info) override
        {
            info.setInfo ("Undo thing", "Undoes a thing", "Edit", 0);
        }

        bool perform (const InvocationInfo& info) override
        {
            performed.add (info.commandID);
            return true;
        }

        juce::Array<juce::CommandID> performed;
    };

    // A menu bar with a case of each kind: a plain item, a disabled one, one in a submenu, one
    // with its own callback and one tied to a command. The choices are recorded in different
    // places: ids in selected, the callback in actions, the command in the target's performed.
    struct Menus  : public juce::MenuBarModel
    {
        explicit Menus (juce::ApplicationCommandManager& manager)  : commandManager (manager) {}

        juce::StringArray getMenuBarNames() override    { return { "File", "Edit" }; }

        // Builds the menu afresh on each call, so nothing in it outlives the call but the
        // callback's pointer to this model.
        juce::PopupMenu getMenuForIndex (int index, const juce::String&) override
        {
            juce::PopupMenu menu;

            if (index == 0)
            {
                menu.addItem (1, "New");
                menu.addItem (2, "Disabled", false);
                juce::PopupMenu recent;
                recent.addItem (3, "Deep");
                menu.addSubMenu ("Recent", recent);
                menu.addItem ("With Action", [this] { ++actions; });
            }
            else
            {
                // Takes its text from the command's info, so the item is called "Undo thing"
                // although that name does not appear here.
                menu.addCommandItem (&commandManager, undoCommand);
            }

            return menu;
        }

        void menuItemSelected (int itemId, int menuIndex) override   { selected.add ({ itemId, menuIndex }); }

        juce::ApplicationCommandManager& commandManager;
        juce::Array<juce::Point<int>> selected;     // (item id, menu index)
        int actions = 0;
    };

    /** A window on the desktop, named by "window-id". */
    struct Window  : public juce::Component
    {
        Window (const char* windowId, juce::Rectangle<int> bounds)
        {
            getProperties().set ("window-id", windowId);
            setBounds (bounds);
            // An opaque component has to cover its whole area, which the white fill in paint does.
            setOpaque (true);
            addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
            setVisible (true);
        }

        void paint (juce::Graphics& g) override     { g.fillAll (juce::Colours::white); }

        // Adds the child without owning it: the components belong to the fixture or to the test.
        void place (juce::Component& child, int x, int y, int w, int h)
        {
            child.setBounds (x, y, w, h);
            addAndMakeVisible (child);
        }
    };

    // The order of the members matters. The command manager comes before the menus that refer to
    // it, and the menus before the bar that points to them. The windows come after the components
    // placed in them, so they are destroyed first and let go of children that still exist.
    class E2eGenericCommands  : public ::testing::Test
    {
    protected:
        E2eGenericCommands()
        {
            commandManager.registerAllCommandsForTarget (&commandTarget);
            commandManager.setFirstCommandTarget (&commandTarget);

            okButton.onClick = [this] { ++okClicks; };
            otherOkButton.onClick = [this] { ++otherOkClicks; };
            disabledButton.setEnabled (false);
            label.setText ("Label text", juce::dontSendNotification);
            readOnlyEditor.setReadOnly (true);
            // Ids count up from 1, so selecting id 2 shows "Second", the text the combo box is
            // expected to report.
            comboBox.addItemList ({ "First", "Second" }, 1);
            comboBox.setSelectedId (2, juce::dontSendNotification);
            // The range makes 10 the largest value: the slider test sends 99 and expects 10 back.
            slider.setRange (0.0, 10.0);
            slider.onValueChange = [this] { ++sliderChanges; };
            editor.onTextChange = [this] { ++textChanges; };

            panel.place (menuBar, 0, 0, 400, 24);
            panel.place (tag (okButton, "ok-button"), 10, 30, 80, 24);
            panel.place (tag (disabledButton, "disabled-button"), 100, 30, 80, 24);
            panel.place (tag (hiddenButton, "hidden-button"), 190, 30, 80, 24);
            // Has to follow place, which makes each child visible.
            hiddenButton.setVisible (false);
            panel.place (tag (label, "label"), 10, 60, 100, 24);
            panel.place (tag (editor, "editor"), 120, 60, 100, 24);
            panel.place (tag (readOnlyEditor, "read-only-editor"), 230, 60, 100, 24);
            panel.place (tag (comboBox, "combo"), 10, 90, 100, 24);
            panel.place (tag (slider, "slider"), 120, 90, 200, 24);
            panel.place (tag (recorder, "recorder"), 10, 120, 50, 50);
            panel.place (tag (redBox, "red-box"), 70, 120, 20, 10);
            panel.place (tag (group, "group"), 100, 120, 50, 50);
            // Left without a test-id on purpose: with the focus here, there is no id to report.
            panel.place (untagged, 160, 120, 50, 50);
            untagged.setWantsKeyboardFocus (true);
            // The same test-id as the button in the other window, so that tests can tell whether
            // the window id is respected.
            other.place (tag (otherOkButton, "ok-button"), 10, 10, 80, 24);

            CentreLink::dispatchUntil ([this] { return panel.isShowing() && other.isShowing(); });
        }

        void SetUp() override
        {
            // Checked here and not in the constructor, because a fatal assertion can only be used
            // in a function returning void.
            ASSERT_TRUE (link.centre.isConnected());
        }

        Reply send (const juce::String& type, const juce::NamedValueSet& args = {})
        {
            return link.send (type, CentreLink::args (args));
        }

        CentreLink link;
        juce::ApplicationCommandManager commandManager;
        CommandTarget commandTarget;
        Menus menus { commandManager };
        juce::MenuBarComponent menuBar { &menus };
        juce::TextButton okButton { "OK" }, disabledButton { "Disabled" }, hiddenButton { "Hidden" }, otherOkButton { "Other OK" };
        juce::Label label;
        juce::TextEditor editor, readOnlyEditor;
        juce::ComboBox comboBox;
        juce::Slider slider;
        Recorder recorder;
        RedBox redBox;
        Group group;
        juce::Component untagged;
        Window panel { "panel", { 100, 100, 400, 200 } }, other { "other", { 600, 100, 200, 100 } };
        int okClicks = 0, otherOkClicks = 0, sliderChanges = 0, textChanges = 0;
    };
}

TEST_F (E2eGenericCommands, ComponentsAreFoundByTestIdAndWindowsByWindowId)
{
    struct Case { const char* componentId; const char* windowId; const char* error; };

    // An empty window id does not restrict the search, as the first case shows: the error is about
    // the component, not the window. The last case names a component that exists, but in the other
    // window.
    const Case failures[] = {
        { "nothing-here", "", "Component not found: nothing-here" },
        { "", "", "Missing argument: component-id" },
        { "ok-button", "no-window", "Window not found: no-window" },
        { "label", "other", "Component not found: label" },
    };

    for (auto& c : failures)
    {
        auto reply = send ("get-component-enablement", { { "component-id", c.componentId }, { "window-id", c.windowId } });
        // Separates a refusal from silence: the command must be answered even when it fails.
        EXPECT_TRUE (reply.received);
        EXPECT_FALSE (reply.success) << c.componentId;
        EXPECT_EQ (reply.error, c.error);
    }

    EXPECT_EQ ((int) send ("get-component-count", { { "component-id", "ok-button" } })["count"], 2);
    EXPECT_EQ ((int) send ("get-component-count", { { "component-id", "ok-button" }, { "window-id", "other" } })["count"], 1);
    // The eleven tagged components of the panel. The hidden button counts; the menu bar, the
    // untagged component and the group's inner child do not.
    EXPECT_EQ ((int) send ("get-component-count", { { "window-id", "panel" } })["count"], 11);
    // Counting nothing is a success with 0, unlike the commands above, which fail when the
    // component is missing.
    EXPECT_EQ ((int) send ("get-component-count", { { "component-id", "nothing-here" } })["count"], 0);

    // A window id alone names the window itself.
    EXPECT_TRUE ((bool) send ("get-component-visibility", { { "window-id", "other" } })["visible"]);

    // The same id in two windows: the window id picks one.
    ASSERT_TRUE (send ("click-component", { { "component-id", "ok-button" }, { "window-id", "other" } }).ok());
    CentreLink::dispatchUntil ([this] { return otherOkClicks == 1; });
    EXPECT_EQ (otherOkClicks, 1);
    // Without this the test would also pass if the click went to both buttons.
    EXPECT_EQ (okClicks, 0);
}

TEST_F (E2eGenericCommands, VisibilityEnablementAndTextAreRead)
{
    struct Case { const char* componentId; bool visible, enabled; const char* text; };

    // Visible and enabled are independent: the hidden button is still enabled, the disabled one
    // still visible.
    const Case cases[] = {
        { "ok-button", true, true, "OK" },
        { "disabled-button", true, false, "Disabled" },
        { "hidden-button", false, true, "Hidden" },
        { "label", true, true, "Label text" },
        { "combo", true, true, "Second" },
        { "read-only-editor", true, true, "" },
    };

    for (auto& c : cases)
    {
        // The window id is needed for the ok button, whose test-id exists in both windows.
        const juce::NamedValueSet args { { "component-id", c.componentId }, { "window-id", "panel" } };
        EXPECT_EQ ((bool) send ("get-component-visibility", args)["visible"], c.visible) << c.componentId;
        EXPECT_EQ ((bool) send ("get-component-enablement", args)["enabled"], c.enabled) << c.componentId;

        auto text = send ("get-component-text", args);
        // The read-only editor's text is empty, which must not be mistaken for the failure of a
        // component that has no text.
        EXPECT_TRUE (text.ok()) << c.componentId << ": " << text.error;
        EXPECT_EQ (text["text"].toString(), c.text) << c.componentId;
    }

    // The label's own visible flag stays set while its window is hidden, so the reply has to take
    // the parents into account.
    panel.setVisible (false);
    EXPECT_FALSE ((bool) send ("get-component-visibility", { { "component-id", "label" } })["visible"]);
    panel.setVisible (true);

    EXPECT_EQ (send ("get-component-text", { { "component-id", "slider" } }).error, "Component has no text: slider");
}

TEST_F (E2eGenericCommands, ClicksReachButtonsAndOtherComponentsAsTheUserCould)
{
    ASSERT_TRUE (send ("click-component", { { "component-id", "ok-button" }, { "window-id", "panel" } }).ok());
    ASSERT_TRUE (send ("click-component", { { "component-id", "recorder" } }).ok());
    // Waits for the release, which comes after the press, so the count of presses is final when it
    // is checked below.
    EXPECT_TRUE (CentreLink::dispatchUntil ([this] { return okClicks == 1 && recorder.ups == 1; }));
    EXPECT_EQ (recorder.downs, 1);

    EXPECT_EQ (send ("click-component", { { "component-id", "disabled-button" } }).error, "Component is disabled: disabled-button");
    EXPECT_EQ (send ("click-component", { { "component-id", "hidden-button" } }).error, "Component is not showing: hidden-button");

    // Behind a modal dialog nothing can be clicked but the dialog, whose buttons answer to their text.
    juce::AlertWindow dialog ("Question", "Go on?", juce::MessageBoxIconType::QuestionIcon);
    dialog.addButton ("Later", 0);
    dialog.setVisible (true);
    // Returns at once, unlike runModalLoop, so the test can go on sending commands while the
    // dialog is modal.
    dialog.enterModalState();

    EXPECT_EQ (send ("click-component", { { "component-id", "ok-button" }, { "window-id", "panel" } }).error,
               "Component is blocked by a modal dialog: ok-button");
    // Alert windows have no window id: their title names them, and their text is title and message.
    EXPECT_EQ (send ("get-component-text", { { "window-id", "Question" } })["text"].toString(), "Question. Go on?");
    EXPECT_TRUE (send ("click-component", { { "component-id", "Later" }, { "window-id", "Question" } }).ok());
    EXPECT_TRUE (CentreLink::dispatchUntil ([&] { return ! dialog.isCurrentlyModal(); }));
    // Still the one click from the start: the click refused behind the dialog did not arrive later
    // either.
    EXPECT_EQ (okClicks, 1);
}

TEST_F (E2eGenericCommands, TheFrameworksFileChooserBoxIsNamedByItsTitleAndItsButtonsByTheirText)
{
    // The browser and the box are the framework's own components and carry none of the ids set by
    // tag, so they can only be found by what they show.
    juce::FileBrowserComponent browser (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                        juce::File::getSpecialLocation (juce::File::tempDirectory), nullptr, nullptr);
    juce::FileChooserDialogBox box ("Open thing", {}, browser, false, juce::Colours::darkgrey);
    box.centreWithDefaultSize (nullptr);
    box.setVisible (true);
    box.enterModalState();

    // Only success matters here: it means that a window was found under the title.
    EXPECT_TRUE (send ("get-component-count", { { "window-id", "Open thing" } }).ok());
    EXPECT_EQ (send ("click-component", { { "component-id", "ok-button" }, { "window-id", "panel" } }).error,
               "Component is blocked by a modal dialog: ok-button");

    // Its cancel button, which has no test-id, answers to its text and closes the box.
    EXPECT_TRUE (send ("click-component", { { "component-id", "Cancel" }, { "window-id", "Open thing" } }).ok());
    EXPECT_TRUE (CentreLink::dispatchUntil ([&] { return ! box.isCurrentlyModal(); }));
    EXPECT_EQ (okClicks, 0);
}

// Saving through the framework's chooser: its name box answers to the label before it.
TEST_F (E2eGenericCommands, TheFileChoosersNameBoxIsNamedByItsLabel)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    juce::FileBrowserComponent browser (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                                        folder, nullptr, nullptr);
    juce::FileChooserDialogBox box ("Save thing", {}, browser, false, juce::Colours::darkgrey);
    box.centreWithDefaultSize (nullptr);
    box.setVisible (true);
    box.enterModalState();

    // The file need not exist: when saving, the browser takes its selection from the name box, and
    // a full path there stands for itself instead of being added to the folder.
    const auto chosen = folder.getChildFile ("chosen.thing");
    EXPECT_TRUE (send ("set-text-editor-text", { { "component-id", "file:" }, { "window-id", "Save thing" },
                                                 { "text", chosen.getFullPathName() } }).ok());
    // Asks the browser and not the text box, so it shows that the name would really be used for
    // saving.
    EXPECT_EQ (browser.getSelectedFile (0), chosen);

    EXPECT_TRUE (send ("click-component", { { "component-id", "Cancel" }, { "window-id", "Save thing" } }).ok());
    EXPECT_TRUE (CentreLink::dispatchUntil ([&] { return ! box.isCurrentlyModal(); }));
}

TEST_F (E2eGenericCommands, AClickThatOpensAModalDialogIsAnsweredWhileTheDialogIsOpen)
{
    // Runs its dialog inside mouseUp, so the click's handler does not return until the dialog is
    // closed. The flag is set only after that, which tells a finished handler from one still in
    // its loop.
    struct Asker  : public juce::Component
    {
        void mouseUp (const juce::MouseEvent&) override
        {
            juce::AlertWindow dialog ("Question", "Close me", juce::MessageBoxIconType::QuestionIcon);
            dialog.addButton ("Close", 0);
            dialog.setVisible (true);
            dialog.runModalLoop();
            closed = true;
        }

        bool closed = false;
    } asker;

    panel.place (tag (asker, "asker"), 220, 120, 50, 50);
    Reply openingClick, closingClick;
    bool dialogShown = false;

    // The conversation needs its own thread because this one has to dispatch the click, and then
    // stays in the dialog's modal loop until the third command closes it.
    CentreLink::converseFromAnotherThread ([&]
    {
        // If the reply waited for the handler to return, this would time out after 5 seconds, as
        // nothing else closes the dialog.
        openingClick = link.driver.send ("click-component", CentreLink::args ({ { "component-id", "asker" } }), 5000);
        auto closeArgs = CentreLink::args ({ { "component-id", "Close" } });

        // The reply may come before the dialog is up. Until then the button is not found and
        // "visible" reads as false, so this asks up to 500 times with 10 ms between.
        for (int i = 0; i < 500 && ! dialogShown; ++i, juce::Thread::sleep (10))
            dialogShown = (bool) link.driver.send ("get-component-visibility", closeArgs, 5000)["visible"];

        closingClick = link.driver.send ("click-component", closeArgs, 5000);
    });

    // The replies are read only now, after the thread has been joined, so both threads never use
    // them at once.
    EXPECT_TRUE (openingClick.ok()) << openingClick.error;
    EXPECT_TRUE (dialogShown);
    EXPECT_TRUE (closingClick.ok()) << closingClick.error;
    // The closing click is answered from inside the modal loop, so the handler may still have to
    // unwind.
    EXPECT_TRUE (CentreLink::dispatchUntil ([&] { return asker.closed; }));
}

TEST_F (E2eGenericCommands, KeysGoToTheNamedOrFocusedComponent)
{
    ASSERT_TRUE (send ("key-press", { { "key", "ctrl + K" }, { "component-id", "recorder" } }).ok());
    // Fatal, as the next line reads the first key.
    ASSERT_TRUE (CentreLink::dispatchUntil ([this] { return recorder.keys.size() == 1; }));
    EXPECT_EQ (recorder.keys[0], juce::KeyPress::createFromDescription ("ctrl + K"));

    // The first key names the editor and thereby gives it the focus; the second names nothing and
    // must land in the same place. With shift, b arrives as a capital, hence "aB".
    ASSERT_TRUE (send ("key-press", { { "key", "a" }, { "component-id", "editor" } }).ok());
    ASSERT_TRUE (send ("key-press", { { "key", "shift + b" } }).ok());     // to the focused editor
    EXPECT_TRUE (CentreLink::dispatchUntil ([this] { return editor.getText() == "aB"; })) << editor.getText();

    EXPECT_EQ (send ("key-press", { { "key", "" } }).error, "Invalid key: ");
}

TEST_F (E2eGenericCommands, FocusIsGrabbedAndReportedByTheNearestTestId)
{
    ASSERT_TRUE (send ("grab-focus", { { "component-id", "editor" } }).ok());
    EXPECT_EQ (send ("get-focus-component")["component-id"].toString(), "editor");

    ASSERT_TRUE (send ("grab-focus", { { "component-id", "group" } }).ok());
    // The focus is on the inner child, which has no test-id, so the report below has to climb to
    // its parent to find "group".
    EXPECT_TRUE (group.inner.hasKeyboardFocus (false));
    EXPECT_EQ (send ("get-focus-component")["component-id"].toString(), "group");

    untagged.grabKeyboardFocus();
    ASSERT_TRUE (untagged.hasKeyboardFocus (false));
    // Neither this component nor the window around it has a test-id, so the climb ends with empty
    // text and not with an error.
    EXPECT_EQ (send ("get-focus-component")["component-id"].toString(), "");
}

TEST_F (E2eGenericCommands, SlidersAndTextEditorsAreSetWithNotification)
{
    EXPECT_EQ ((double) send ("set-slider-value", { { "component-id", "slider" }, { "value", 7.5 } })["value"], 7.5);
    EXPECT_EQ (slider.getValue(), 7.5);
    // One change for one command: the value was set with notification, and not twice.
    EXPECT_EQ (sliderChanges, 1);
    // The reply carries the value the slider ended up with, not the one sent: 99 is limited to 10.
    EXPECT_EQ ((double) send ("set-slider-value", { { "component-id", "slider" }, { "value", 99 } })["value"], 10.0);
    EXPECT_EQ ((double) send ("get-slider-value", { { "component-id", "slider" } })["value"], 10.0);

    // A missing number would read as 0, which is a valid value for this slider, so its absence has
    // to be reported.
    EXPECT_EQ (send ("set-slider-value", { { "component-id", "slider" } }).error, "Missing argument: value");
    EXPECT_EQ (send ("get-slider-value", { { "component-id", "label" } }).error, "Component is not a slider: label");

    EXPECT_EQ (send ("set-text-editor-text", { { "component-id", "editor" }, { "text", "typed" } })["text"].toString(), "typed");
    EXPECT_EQ (editor.getText(), "typed");
    // The editor's change callback may come later than the new text, so it is waited for.
    EXPECT_TRUE (CentreLink::dispatchUntil ([this] { return textChanges == 1; }));

    // The command respects what a user could do: it does not write into a read-only editor, though
    // the component could be changed from code.
    EXPECT_EQ (send ("set-text-editor-text", { { "component-id", "read-only-editor" }, { "text", "x" } }).error,
               "Text editor is read-only: read-only-editor");
    EXPECT_EQ (send ("set-text-editor-text", { { "component-id", "combo" }, { "text", "x" } }).error,
               "Component is not a text editor: combo");
}

TEST_F (E2eGenericCommands, ScreenshotsArePngImagesOfTheComponentOrWindow)
{
    // Turns the reply's base64 text back into an image; if the text is not a picture, the image is
    // invalid.
    auto decode = [] (const Reply& reply)
    {
        juce::MemoryOutputStream png;
        juce::Base64::convertFromBase64 (png, reply["image"].toString());
        return juce::ImageFileFormat::loadFrom (png.getData(), png.getDataSize());
    };

    auto file = juce::File::createTempFile (".png");
    // With a path the picture is written to that file and still returned in the reply, so both
    // copies can be compared.
    auto box = send ("get-screenshot", { { "component-id", "red-box" }, { "path", file.getFullPathName() } });
    ASSERT_TRUE (box.ok()) << box.error;

    auto image = decode (box);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 20);
    EXPECT_EQ ((int) box["height"], 10);
    // The middle of the 20 by 10 box, away from its edges.
    EXPECT_EQ (image.getPixelAt (10, 5), juce::Colours::red);

    auto written = juce::ImageFileFormat::loadFrom (file);
    EXPECT_EQ (written.getBounds(), image.getBounds());
    file.deleteFile();

    auto window = decode (send ("get-screenshot", { { "window-id", "other" } }));
    // A window id alone captures the whole window, here 200 by 100.
    EXPECT_EQ (window.getBounds(), other.getLocalBounds());

    // A file that cannot be written fails the command, even though the picture itself could be
    // taken. The wording is left open here.
    EXPECT_FALSE (send ("get-screenshot", { { "component-id", "red-box" }, { "path", "/no/such/folder/shot.png" } }).success);
}

TEST_F (E2eGenericCommands, MenuItemsAreInvokedAsTheMenuBarWould)
{
    auto invoke = [this] (const char* menu, const char* item)
    {
        return send ("invoke-menu", { { "menu", menu }, { "item", item } });
    };

    ASSERT_TRUE (invoke ("File", "New").ok());
    // "Deep" sits in the "Recent" submenu but is named by the top-level menu alone, so the search
    // has to go down into submenus.
    ASSERT_TRUE (invoke ("File", "Deep").ok());
    ASSERT_TRUE (invoke ("File", "With Action").ok());
    ASSERT_TRUE (invoke ("Edit", "Undo thing").ok());

    // Waits for the last two choices, which leave their marks in the command target and the
    // callback counter; the ids are checked after that.
    EXPECT_TRUE (CentreLink::dispatchUntil ([this] { return commandTarget.performed.size() == 1 && menus.actions == 1; }));
    EXPECT_TRUE (menus.selected.contains ({ 1, 0 }));
    EXPECT_TRUE (menus.selected.contains ({ 3, 0 }));
    // A command item is reported twice, as in a real menu bar: to the target, which performs it,
    // and to the model, with the command's id as item id and 1 for the "Edit" menu.
    EXPECT_TRUE (menus.selected.contains ({ undoCommand, 1 }));
    EXPECT_EQ (commandTarget.performed[0], undoCommand);

    // Disabled and missing items give different errors, and the error for a missing menu does not
    // mention the item.
    EXPECT_EQ (invoke ("File", "Disabled").error, "Menu item is disabled: File > Disabled");
    EXPECT_EQ (invoke ("File", "Nope").error, "Menu item not found: File > Nope");
    EXPECT_EQ (invoke ("Nope", "New").error, "Menu not found: Nope");
}

TEST_F (E2eGenericCommands, QuitGoesThroughTheApplicationsQuitRequest)
{
    // Sent before the application object below exists, as the test program has none of its own.
    EXPECT_EQ (send ("quit").error, "No application to quit");

    // Constructing it is enough to make it the current application, which changes the answer to
    // the same command.
    struct Application  : public juce::JUCEApplication
    {
        const juce::String getApplicationName() override       { return "quit test"; }
        const juce::String getApplicationVersion() override    { return "1"; }
        void initialise (const juce::String&) override {}
        void shutdown() override {}
        // Only counts the request and does not pass it on, so the test process keeps running.
        void systemRequestedQuit() override                    { ++quitRequests; }

        int quitRequests = 0;
    } application;

    ASSERT_TRUE (send ("quit").ok());
    EXPECT_TRUE (CentreLink::dispatchUntil ([&] { return application.quitRequests == 1; }));
}
