// The "MIDI Devices" page over the engine on a private JACK dummy server, with a test client whose MIDI
// ports the devices are bound to: the tables and their models, adding and removing devices, the default
// MIDI device setup, and MIDI thru through devices set up on the page.

#include "app/AlertAnswerer.h"
#include "engine/JackMidiFixture.h"
#include "HardwarePagesTestKit.h"
#include "ui/shell/MenuAnswerer.h"
#include "ui/options/MidiDeviceTableModel.h"
#include "ui/options/MidiOptionsComponent.h"

using namespace velmora::test;
using namespace optionstest;

namespace
{
    // Tests share this path, so SetUp and TearDown both clear it. A setup saved by one test would
    // otherwise be there for the next.
    const juce::File defaultSetupFile()     { return getAppSupportFile ("DefaultMidiDeviceSetup.xml"); }

    /** The page over the devices of an empty project: inputs 10 and 11 from the test client's
        "midi_out_1" and "midi_out_2", outputs 64 and 65 to its "midi_in_1" and "midi_in_2". */
    class MidiOptionsPageTest  : public JackMidiFixture
    {
    protected:
        MidiOptionsPageTest() : JackMidiFixture ({ 0, 0, 2, 2 }) {}

        // The page takes the handler in its constructor, so the base fixture has to be up before
        // the page is built.
        void SetUp() override
        {
            JackMidiFixture::SetUp();
            // A failed ASSERT in the base SetUp only returns from that function. Without this
            // check the page would be built over a fixture that never started.
            ASSERT_FALSE (HasFatalFailure());
            // Recursive because the path can also hold a folder with a file in it, which a plain
            // delete does not remove.
            defaultSetupFile().deleteRecursively();
            page = std::make_unique<MidiOptionsComponent> (handler());
            page->setSize (680, 660);
            // The page owns both tables. These pointers dangle once the page is reset, so a test
            // that destroys the page must not use them afterwards.
            inputTable = findByTestId<juce::TableListBox> (*page, "inputPatchList");
            outputTable = findByTestId<juce::TableListBox> (*page, "outputPatchList");
            ASSERT_NE (inputTable, nullptr);
            ASSERT_NE (outputTable, nullptr);
        }

        // The reverse of SetUp: the page goes while the handler it was built over still exists,
        // and only then does the base fixture shut down.
        void TearDown() override
        {
            closeMessageBoxes();
            page = nullptr;
            defaultSetupFile().deleteRecursively();
            JackMidiFixture::TearDown();
        }

        // triggerClick only posts the click, so the messages are dispatched here and the button's
        // handler has run when this returns. A missing button ends this helper, not the calling
        // test, though the failure is still recorded.
        void click (const char* id)
        {
            auto* button = findByTestId<juce::Button> (*page, id);
            ASSERT_NE (button, nullptr) << id;
            button->triggerClick();
            dispatchMessages();
        }

        MidiInputDeviceList& inputs()       { return handler().getInputDevices(); }
        MidiOutputDeviceList& outputs()     { return handler().getOutputDevices(); }

        // The ids in list order, unsorted, so that a comparison also checks where a device was
        // inserted.
        juce::Array<int> inputIds()
        {
            juce::Array<int> ids;

            for (auto& device : inputs().getDevices())
                ids.add (device->getId());

            return ids;
        }

        std::unique_ptr<MidiOptionsComponent> page;
        juce::TableListBox* inputTable = nullptr;
        juce::TableListBox* outputTable = nullptr;
    };
}

TEST_F (MidiOptionsPageTest, ShowsTheDeviceTablesWithTheHandlersListsAsModelsAndItsButtons)
{
    // The texts of the two tables are left empty because expectWidget compares text only for
    // buttons and labels.
    const PageWidget widgets[] = {
        { "midiInputPatchLabel", "MIDI Input Patch", "", { 4, 3, 150, 24 } },
        { "inputPatchList", "", "", { 10, 29, 660, 187 } },
        { "buttonAddInputDevice", "", "Add a new input device", { 9, 223, 21, 21 } },
        { "buttonRemoveInputDevice", "", "Remove the selected input device", { 36, 223, 21, 21 } },
        { "midiOutputPatchLabel", "MIDI Output Patch", "", { 4, 271, 150, 24 } },
        { "outputPatchList", "", "", { 9, 296, 660, 160 } },
        { "buttonAddOutputDevice", "", "Add a new output device", { 9, 463, 21, 21 } },
        { "buttonRemoveOutputDevice", "", "Remove the selected output device", { 37, 463, 21, 21 } },
        { "RestoreDefaultButton", "Load Default", "Restores the patch to the default settings", { 4, 506, 109, 24 } },
        { "SaveDefaultButton", "Use As Default", "Sets the current patch as the default", { 120, 506, 109, 24 } },
    };

    for (const auto& w : widgets)
    {
        expectWidget (*page, w);

        // Labels, tables and the two text buttons are in the same list, so the image checks apply
        // only where an image button is found.
        if (auto* image = findByTestId<juce::ImageButton> (*page, w.id))
        {
            EXPECT_EQ (image->getNormalImage().getBounds(), juce::Rectangle<int> (21, 21)) << w.id;
            EXPECT_TRUE (image->getOverImage().isValid()) << w.id;
        }
    }

    // paint is called directly, so only the page's own background is drawn, without its children.
    // The image starts out cleared, so the colour must come from that call. The pixel at 670, 650
    // lies below the lowest widgets, which end at 506 + 24 = 530.
    juce::Image image (juce::Image::RGB, 680, 660, true);
    juce::Graphics g (image);
    page->paint (g);
    EXPECT_EQ (image.getPixelAt (670, 650), juce::Colour (0xff4a4a4a));

    auto* inputModel = dynamic_cast<MidiDeviceTableModel*> (inputTable->getModel());
    auto* outputModel = dynamic_cast<MidiDeviceTableModel*> (outputTable->getModel());
    ASSERT_NE (inputModel, nullptr);
    ASSERT_NE (outputModel, nullptr);
    // Compared by address: each model must work on the handler's own list, since a copy would miss
    // devices added or removed elsewhere.
    EXPECT_EQ (&inputModel->getDevices(), &inputs());
    EXPECT_EQ (&outputModel->getDevices(), &outputs());
    EXPECT_EQ (inputTable->getNumRows(), 2);
    EXPECT_EQ (outputTable->getNumRows(), 2);
    inputTable->selectRangeOfRows (0, 1);
    EXPECT_EQ (inputTable->getNumSelectedRows(), 1) << "one row at a time";
}

TEST_F (MidiOptionsPageTest, TheColumnsKeepTheirWidthsAndTheOutputUseColumnCannotBeDraggedBelowSixty)
{
    struct Column { juce::TableListBox* table; int id; const char* name; int width; int minimum; };

    // Ids count from 1. The two "Use" columns differ: both start 30 wide, but the minimum is 30
    // for the input table and 60 for the output table.
    const Column columns[] = {
        { inputTable, 1, "Use", 30, 30 },
        { inputTable, 2, "User Label", 155, 60 },
        { inputTable, 3, "Hardware Device", 155, 60 },
        { inputTable, 4, "MIDI Thru / Direct Out", 155, 60 },
        { outputTable, 1, "Use", 30, 60 },
        { outputTable, 2, "User Label", 155, 60 },
        { outputTable, 3, "Hardware Device", 155, 60 },
    };

    EXPECT_EQ (inputTable->getHeader().getNumColumns (true), 4);
    EXPECT_EQ (outputTable->getHeader().getNumColumns (true), 3);

    for (const auto& c : columns)
    {
        SCOPED_TRACE (c.name);
        auto& header = c.table->getHeader();
        EXPECT_FALSE (header.isPopupMenuActive());
        EXPECT_EQ (header.getColumnName (c.id), juce::String (c.name));
        EXPECT_EQ (header.getColumnWidth (c.id), c.width);

        // A width of 1 is below each minimum, so the header must raise it. The output "Use" column
        // therefore grows from 30 to 60 here.
        header.setColumnWidth (c.id, 1);
        EXPECT_EQ (header.getColumnWidth (c.id), c.minimum);
    }
}

TEST_F (MidiOptionsPageTest, AddTakesTheFirstFreeIdWithoutAPortAndRemoveTakesTheSelectedRow)
{
    // Leaves ids 10 and 12 with a gap at 11. The next device added must fill the gap rather than
    // take 13, and it goes to the end of the list, giving 10, 12, 11.
    handler().removeInputDevice (handler().getInputDeviceById (11));
    handler().addInputDevice (-1, 12, "Pads", true);
    // The devices were changed through the handler, not the page's buttons, so the table is told
    // to read its row count again.
    inputTable->updateContent();

    click ("buttonAddInputDevice");
    ASSERT_EQ (inputIds(), juce::Array<int> ({ 10, 12, 11 }));
    auto added = handler().getInputDeviceById (11);
    EXPECT_EQ (added->getName(), juce::String ("New Input Device"));
    EXPECT_TRUE (added->isEnabled());
    EXPECT_EQ (added->getHardwareName(), juce::String ("No Device"));
    EXPECT_EQ (inputTable->getNumRows(), 3) << "the table shows it at once";

    // With no outputs left, the first free id is the start of the output range, 64.
    handler().removeAllOutputDevices();
    outputTable->updateContent();
    click ("buttonAddOutputDevice");
    ASSERT_EQ (outputs().getNumDevices(), 1);
    EXPECT_EQ (outputs().getDevices()[0]->getId(), 64);
    EXPECT_EQ (outputs().getDevices()[0]->getName(), juce::String ("New Output Device"));
    EXPECT_EQ (outputTable->getNumRows(), 1);

    // Without a selection nothing goes.
    click ("buttonRemoveInputDevice");
    EXPECT_EQ (inputIds().size(), 3);

    // Row 1 holds device 12, so removing by row leaves 10 and 11. Taking the row number for an id
    // would fail here.
    inputTable->selectRow (1);
    click ("buttonRemoveInputDevice");
    EXPECT_EQ (inputIds(), juce::Array<int> ({ 10, 11 }));
    EXPECT_EQ (inputTable->getNumRows(), 2);

    outputTable->selectRow (0);
    click ("buttonRemoveOutputDevice");
    EXPECT_EQ (outputs().getNumDevices(), 0);
}

TEST_F (MidiOptionsPageTest, UseAsDefaultStoresTheSetupAndLoadDefaultRestoresItOnlyAfterOK)
{
    // Three changes mark the setup to be saved: the name and the off state of device 11, and a
    // thru link from row 0, which is device 10, to output 65. The checks at the end look for all
    // three.
    auto device = handler().getInputDeviceById (11);
    ASSERT_NE (device, nullptr);
    device->setName ("Keys");
    device->setEnabled (false);
    inputs().chooseThru (0, 65);

    click ("SaveDefaultButton");
    auto xml = juce::parseXML (defaultSetupFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("MidiDeviceSetup"));
    EXPECT_NE (xml->getChildByName ("MidiInputDevices"), nullptr);
    EXPECT_NE (xml->getChildByName ("MidiOutputDevices"), nullptr);

    // Both lists are emptied after saving, so devices that appear later can only have come from
    // the stored file.
    handler().removeAllInputDevices();
    handler().removeAllOutputDevices();

    // Cancel comes first, while the lists are still empty, so its expected count is 0. After OK
    // has restored two devices, a Cancel could no longer show that nothing was loaded.
    for (const auto& [answer, restores] : { std::pair<const char*, bool> { "Cancel", false }, { "OK", true } })
    {
        SCOPED_TRACE (answer);
        AlertAnswerer answerer ({ answer });
        juce::String message;
        // The text is copied before the answer is given, while the box still exists.
        answerer.beforeAnswer = [&] (juce::AlertWindow& box) { message = messageOf (box); };

        click ("RestoreDefaultButton");
        ASSERT_TRUE (dispatchMessagesUntil ([&] { return answerer.titles.size() == 1; }, 10000));
        // The wait ends once the box's title is recorded. This further dispatch lets the answer
        // take effect before the devices are counted.
        dispatchMessages();

        EXPECT_EQ (answerer.titles[0], juce::String ("Load Default Midi Devices"));
        EXPECT_EQ (message, juce::String ("Loading the default midi devices will clear all midi routing in the current project\n"
                                          "Are you sure you want to reset the patch and load the default devices?"));
        EXPECT_EQ (inputs().getNumDevices(), restores ? 2 : 0);
        EXPECT_EQ (inputTable->getNumRows(), inputs().getNumDevices()) << "the tables follow whatever the answer";
        EXPECT_EQ (outputTable->getNumRows(), outputs().getNumDevices());
    }

    auto keys = handler().getInputDeviceById (11);
    ASSERT_NE (keys, nullptr);
    EXPECT_EQ (keys->getName(), juce::String ("Keys"));
    EXPECT_FALSE (keys->isEnabled());
    EXPECT_EQ (keys->getHardwareName(), juce::String ("tester:midi_out_2"));
    EXPECT_EQ (handler().getInputDeviceById (10)->getThruDeviceId(), 65);
}

// Creating "keep" also creates its parent folders, so the setup file's own path becomes a folder
// that is not empty.
TEST_F (MidiOptionsPageTest, ADefaultSetupThatCannotBeWrittenIsReported)
{
    // A folder in the file's place, which a save cannot replace.
    ASSERT_TRUE (defaultSetupFile().getChildFile ("keep").create());
    AlertAnswerer answerer ({ "OK" });
    juce::String message;
    answerer.beforeAnswer = [&] (juce::AlertWindow& box) { message = messageOf (box); };

    click ("SaveDefaultButton");
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return answerer.titles.size() == 1; }, 10000));
    EXPECT_EQ (answerer.titles[0], juce::String ("Use As Default"));
    EXPECT_TRUE (message.contains ("could not be written")) << message;
}

TEST_F (MidiOptionsPageTest, TheListsForgetThePagesTablesWhenThePageGoes)
{
    // Destroys the page and its tables while the handler's lists live on. A table pointer left in
    // a list would be used by the toggles below or by the message they send.
    page = nullptr;

    // A change of a list afterwards, and its change message, reach no table.
    inputs().toggleUse (0);
    outputs().toggleUse (0);
    dispatchMessages();
    EXPECT_FALSE (inputs().getDevices()[0]->isEnabled());
    EXPECT_FALSE (outputs().getDevices()[0]->isEnabled());
}

TEST_F (MidiOptionsPageTest, AUseClickSwitchesTheDeviceAndAThruLinkSetOnThePagePassesNotesOnAtOnce)
{
    // Two clicks, off and on again, so that device 10 is enabled when the note is sent through it
    // below.
    clickCell (*inputTable, 0, MidiDeviceTableModel::useColumn);
    EXPECT_FALSE (inputs().getDevices()[0]->isEnabled());
    clickCell (*inputTable, 0, MidiDeviceTableModel::useColumn);
    EXPECT_TRUE (inputs().getDevices()[0]->isEnabled());

    // Input 10 hears the client's "midi_out_1"; its thru goes to output 65, which the client hears on "midi_in_2".
    inputs().chooseThru (0, 65);
    // The new link has to be in the running graph before the note is sent, or the note could pass
    // through the old graph and never reach output 65.
    waitForNewGraph (tester);

    // Port indexes count from 0: sending on 0 uses "midi_out_1", and the recorded input 1 is
    // "midi_in_2".
    ASSERT_TRUE (tester.sendMidi (0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)));
    ASSERT_TRUE (JackTestClient::waitFor ([&]
    {
        for (auto& recorded : tester.getRecordedMidi())
            if (recorded.input == 1 && recorded.message.isNoteOn() && recorded.message.getNoteNumber() == 60)
                return true;

        return false;
    }, waitMs));
}

TEST_F (MidiOptionsPageTest, TheHardwareAndThruMenusOfTheCellsBindTheDeviceWithoutHoldingUpTheProgram)
{
    // The result is a function because the choice arrives later, through messages, and the value
    // is read again on each pass of the wait.
    struct Case { int row, column; const char* item; std::function<juce::String()> result; const char* expected; };

    // The cases build on each other. The first leaves device 11 on "No Device", which the end of
    // the test relies on, and the last undoes the thru link made by the one before it.
    const Case cases[] = {
        { 1, MidiDeviceTableModel::hardwareDeviceColumn, "No Device",
          [&] { return handler().getInputDeviceById (11)->getHardwareName(); }, "No Device" },
        { 0, MidiDeviceTableModel::hardwareDeviceColumn, "tester:midi_out_2",
          [&] { return handler().getInputDeviceById (10)->getHardwareName(); }, "tester:midi_out_2" },
        { 0, MidiDeviceTableModel::thruColumn, "tester:midi_in_2",
          [&] { return handler().getInputDeviceById (10)->getThruDeviceName(); }, "tester:midi_in_2" },
        { 0, MidiDeviceTableModel::thruColumn, "Not Connected",
          [&] { return handler().getInputDeviceById (10)->getThruDeviceName(); }, "Not Connected" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.item);
        // The answerer exists before the click, yet must have seen no menu when the click returns.
        // A click that ran the menu in a loop of its own would have let it answer already.
        widgettest::MenuAnswerer answerer (c.item);
        clickCell (*inputTable, c.row, c.column);
        EXPECT_TRUE (answerer.menus.isEmpty()) << "the click returns while its menu is open";
        ASSERT_TRUE (dispatchMessagesUntil ([&] { return c.result() == c.expected; }, 10000)) << answerer.menus.joinIntoString (" | ");
    }

    // A device removed while its menu is open is not the one the choice goes to.
    clickCell (*inputTable, 0, MidiDeviceTableModel::hardwareDeviceColumn);
    // Device 11 moves up to row 0, the row the open menu was made for. A choice applied by row
    // number would bind it to "midi_out_1".
    handler().removeInputDevice (handler().getInputDeviceById (10));
    inputTable->updateContent();
    // Created only after the removal, so the menu is still unanswered when its device goes.
    widgettest::MenuAnswerer late ("tester:midi_out_1");
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return late.menus.size() == 1; }, 10000));
    dispatchMessages();
    EXPECT_EQ (handler().getInputDeviceById (11)->getHardwareName(), juce::String ("No Device")) << "the row's new device keeps its port";
}
