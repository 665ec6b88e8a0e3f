// The "Audio Inputs & Outputs" page on the "system" device of a private JACK dummy server: its
// widgets, the channel tables and their cells, the channel switches, the user labels, virtual
// channels, the default labels file and channel setup files. Last, the channel masks the page asks
// a device to open, on a device that keeps them.

#include "app/AlertAnswerer.h"
#include "app/DispatchMessages.h"
#include "engine/CountedDeviceType.h"
#include "engine/AppSupportPropertiesFile.h"
#include "engine/JackDataModule.h"
#include "HardwarePagesTestKit.h"
#include "ui/options/AudioChannelOptionsComp.h"
#include "ui/shell/tableEditLabel.h"

using namespace velmora::test;
using namespace optionstest;

namespace
{
    const juce::Colour tickGreen (0xff99eb3f);

    /** The pixels of the image near that colour. */
    int countPixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        // A channel matches when it differs by less than 40, which lets in the blended edges of a
        // drawn shape. For tickGreen, red 0x99 (153) accepts 114 to 192.
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (const auto p = image.getPixelAt (x, y); std::abs (p.getRed() - colour.getRed()) < 40
                      && std::abs (p.getGreen() - colour.getGreen()) < 40 && std::abs (p.getBlue() - colour.getBlue()) < 40)
                    ++count;

        return count;
    }

    juce::SparseSet<int> rows (std::initializer_list<int> indexes)
    {
        // JUCE ranges exclude their end, so { i, i + 1 } holds the single row i. Rows 2 and 4
        // become two separate ranges, while 2 and 3 join into one.
        juce::SparseSet<int> set;

        for (auto i : indexes)
            set.addRange ({ i, i + 1 });

        return set;
    }

    /** The page on a device of that many inputs and outputs, laid out as the options window shows it. */
    class ChannelPageTest  : public ::testing::Test
    {
    protected:
        // The same channel count is used for inputs and outputs. The server itself is started
        // later, in SetUp, where a failure can still stop the test.
        explicit ChannelPageTest (int numChannels)
            : jack ({ JackTestServer::sampleRate, JackTestServer::periodFrames, numChannels, numChannels })
        {
        }

        void SetUp() override
        {
            // A labels file left by an earlier run would make the tests of saved defaults depend
            // on the order of runs, so it is removed before and after each test.
            getAppSupportFile ("DefaultAudioLabels.xml").deleteFile();
            jack.start();
            // A fatal assertion leaves just the function it is in, so a failure inside start()
            // would not stop SetUp without this check.
            ASSERT_FALSE (HasFatalFailure());
            page = std::make_unique<AudioChannelOptionsComp> (core());
            page->setSize (680, 660);
            // The page owns both lists. These pointers are valid as long as the page is, and they
            // dangle once TearDown has reset it.
            inputs = findByTestId<AudioChannelSelectionList> (*page, "inputPatchList");
            outputs = findByTestId<AudioChannelSelectionList> (*page, "OutputPatchList");
            ASSERT_NE (inputs, nullptr);
            ASSERT_NE (outputs, nullptr);
        }

        void TearDown() override
        {
            closeMessageBoxes();
            // The page was built on the core that belongs to jack, so it is destroyed while that
            // core still exists.
            page = nullptr;
            getAppSupportFile ("DefaultAudioLabels.xml").deleteFile();
        }

        AudioCore& core()                   { return jack.core(); }
        juce::AudioIODevice& device()       { return *core().getCurrentAudioDevice(); }

        /** Clicks a page button as the user does and lets the engine's change messages arrive. */
        void click (const char* id)
        {
            auto* button = findByTestId<juce::Button> (*page, id);
            ASSERT_NE (button, nullptr) << id;
            // triggerClick posts the click as a message. The first delivery runs the button's
            // handler, and the second handles what the handler posted in turn, such as the notice
            // of a changed device.
            button->triggerClick();
            ASSERT_TRUE (deliverPendingMessages());
            ASSERT_TRUE (deliverPendingMessages()) << "the device change that the click caused";
        }

        /** Switches on exactly these device inputs. */
        void useInputs (std::initializer_list<int> channels)
        {
            // Starts from the current setup, so the device, sample rate and outputs stay as they
            // are and just the input bits are replaced.
            auto setup = core().getAudioDeviceSetup();
            setup.inputChannels.clear();

            for (auto c : channels)
                setup.inputChannels.setBit (c);

            // With this flag left on, the JUCE device manager would put its default channels in
            // place of the bits set above.
            setup.useDefaultInputChannels = false;
            // setAudioDeviceSetup returns an error text, so an empty string means that the device
            // opened.
            ASSERT_TRUE (core().setAudioDeviceSetup (setup, true).isEmpty());
            ASSERT_TRUE (deliverPendingMessages());
        }

        // Gives -1 when no input is active, as BigInteger does for a value without set bits.
        int activeInputMaskHighestBit()     { return device().getActiveInputChannels().getHighestBit(); }
        // The hardware input node feeds the graph, so the device's inputs appear as the node's
        // output channels.
        int hardwareInputNodeChannels()     { return core().getRouter().getHardwareInput()->getTotalNumOutputChannels(); }

        juce::String userLabelCell (AudioChannelSelectionList& list, int row)
        {
            auto* label = dynamic_cast<juce::Label*> (list.getCellComponent (AudioChannelSelectionList::userLabelColumn, row));
            // The placeholder matches no expected label, so a missing cell shows up as a readable
            // mismatch and not as a null access.
            return label != nullptr ? label->getText() : "<no label>";
        }

        /** The cell as the model paints it, on a row of the table's height. */
        juce::Image paintCell (AudioChannelSelectionList& list, int row, int column, bool selected)
        {
            // The size comes from the list itself, so the pixel positions the tests read match the
            // real cell.
            const auto width = list.getHeader().getColumnWidth (column), height = list.getRowHeight();
            juce::Image image (juce::Image::ARGB, width, height, true);
            juce::Graphics g (image);
            // The background goes first because the cell is painted over it, in the order in which
            // a JUCE table paints a row.
            list.getChannelModel().paintRowBackground (g, row, width, height, selected);
            list.getChannelModel().paintCell (g, row, column, width, height, selected);
            return image;
        }

        JackDataModule jack;
        std::unique_ptr<AudioChannelOptionsComp> page;
        AudioChannelSelectionList* inputs = nullptr;
        AudioChannelSelectionList* outputs = nullptr;
    };

    // TEST_F needs a fixture with a default constructor, so each channel count gets a type of its
    // own.
    struct TwoChannelPage : public ChannelPageTest   { TwoChannelPage() : ChannelPageTest (2) {} };
    struct FourChannelPage : public ChannelPageTest  { FourChannelPage() : ChannelPageTest (4) {} };
}

TEST_F (TwoChannelPage, ShowsItsButtonsLabelsAndTablesWhereTheOperatorExpectsThem)
{
    EXPECT_EQ (page->getName(), juce::String ("AudioChannelOptionsComp"));

    // The first string in each row is the test id, the same one that click() takes to find a
    // button.
    const PageWidget widgets[] = {
        { "warningLabel", "Warning!\nEnabling or disabling inputs/outputs might change/shuffle the current audio routing in the project", "", { 4, 6, 666, 42 }, 12.0f, 0xffffb9cf },
        { "audioInputsLabel", "Audio Inputs", "", { 4, 45, 150, 24 } },
        { "btnEnableAllInputs", "Enable All", "Enable all available inputs", { 8, 272, 110, 24 } },
        { "btnEnableSelected", "Enable Selected", "Enable all selected inputs", { 123, 272, 110, 24 } },
        { "btnDisableSelected", "Disable Selected", "Disable all selected inputs", { 238, 272, 115, 24 } },
        { "btnAddVirtualInput", "Add Virtual", "Add virtual input. Virtual inputs can be used if you later plan to connect to an audio device with more I/O", { 360, 272, 92, 24 } },
        { "btnRemoveVirtualIn", "Remove Virtual", "Remove last virtual input\n", { 456, 272, 112, 24 } },
        { "btnClearVirtualIn", "Clear Virtual", "Remove all virtual inputs", { 572, 272, 92, 24 } },
        { "audioOutputsLabel", "Audio Outputs", "", { 4, 305, 150, 24 } },
        { "btnEnableAllOutputs", "Enable All", "Enable all available outputs", { 7, 529, 110, 24 } },
        { "btnEnableSelectedOutputs", "Enable Selected", "Enable all selected outputs", { 122, 529, 110, 24 } },
        { "btnDisableSelectedOutputs", "Disable Selected", "Disable all selected outputs", { 237, 529, 115, 24 } },
        { "btnAddVirtualOut", "Add Virtual", "Add virtual output. Virtual outputs can be used if you later plan to connect to an audio device with more I/O", { 360, 529, 92, 24 } },
        { "btnRemoveVirtualOut", "Remove Virtual", "Remove last virtual output\n", { 456, 529, 112, 24 } },
        { "btnClearVirtualOut", "Clear Virtual", "Remove all virtual outputs", { 572, 529, 92, 24 } },
        { "defaultLabel", "User Labels:", "", { 0, 570, 150, 24 } },
        { "ActiveChannels", "Active Channels:", "", { 275, 570, 150, 24 } },
        { "SaveDefaultButton", "Save Default Labels", "Sets the current user labels as the default channel names for new projects", { 8, 594, 130, 24 } },
        { "RestoreDefaultButton", "Load Default Labels", "Loads the user labels previously saved using the Use As Default button", { 142, 594, 120, 24 } },
        { "saveChannelsButton", "Save setup to file", "Save the audio channel setup to a file", { 279, 594, 120, 24 } },
        { "loadChannelsButton", "Load setup from file", "Load the channels setup from a file", { 403, 594, 120, 24 } },
    };

    for (const auto& w : widgets)
        expectWidget (*page, w);

    EXPECT_EQ (inputs->getBounds(), juce::Rectangle<int> (8, 69, 660, 195));
    EXPECT_EQ (outputs->getBounds(), juce::Rectangle<int> (8, 329, 660, 193));

    // paint() draws the page without its children. The pixel read below also lies clear of the
    // widgets, which end at x = 668 and y = 618, so it shows the bare background.
    juce::Image image (juce::Image::RGB, 680, 660, true);
    juce::Graphics g (image);
    page->paint (g);
    EXPECT_EQ (image.getPixelAt (670, 650), juce::Colour (0xff3c3c3c));
}

TEST_F (TwoChannelPage, EachTableHasTheUseUserLabelAndDeviceLabelColumnsAndSelectsManyRows)
{
    for (auto* list : { inputs, outputs })
    {
        auto& header = list->getHeader();
        list->selectRangeOfRows (0, 1);
        EXPECT_EQ (list->getNumSelectedRows(), 2) << "several rows at a time";
        EXPECT_FALSE (header.isPopupMenuActive());
        // The argument restricts the count to visible columns, so a hidden column would make this
        // fail.
        ASSERT_EQ (header.getNumColumns (true), 3);

        struct Column { int id; const char* name; int width; };
        const Column columns[] = { { 1, "Use", 32 }, { 2, "User Label", 220 }, { 3, "Device Label", 220 } };

        for (const auto& c : columns)
        {
            EXPECT_EQ (header.getColumnName (c.id), juce::String (c.name));
            EXPECT_EQ (header.getColumnWidth (c.id), c.width);
        }

        // Dragging a column narrower stops at its minimum.
        header.setColumnWidth (1, 5);
        // Both columns are asked for 5 pixels. The first is already at its minimum of 32 and does
        // not move, while the second shrinks from 220 to 50.
        header.setColumnWidth (2, 5);
        EXPECT_EQ (header.getColumnWidth (1), 32);
        EXPECT_EQ (header.getColumnWidth (2), 50);
    }
}

TEST_F (TwoChannelPage, TwoDeviceInputsAndOneVirtualShowThreeRowsTheThirdTickedAsVirtual3LabelledVirtual1)
{
    click ("btnAddVirtualInput");

    // Virtual channels follow the device's own, so two inputs and one virtual give rows 0 to 2,
    // with the virtual one in row 2. The outputs are counted separately.
    ASSERT_EQ (inputs->getNumRows(), 3);
    EXPECT_EQ (outputs->getNumRows(), 2);

    const auto deviceNames = device().getInputChannelNames();
    EXPECT_EQ (userLabelCell (*inputs, 0), deviceNames[0]) << "no user label: the device's name";
    // Virtual labels count from 1 among the virtual channels, whatever the row number is.
    EXPECT_EQ (userLabelCell (*inputs, 2), juce::String ("Virtual 1"));

    // The device label column, painted: a text, which this cell's pixels do not tell apart, so the
    // model's text is checked through its label counterpart below, and the tick through the pixels.
    const juce::Rectangle<int> tickArea (6, 5, 13, 13);

    for (int row = 0; row < 3; ++row)
    {
        SCOPED_TRACE (row);
        // The tick area has 13 * 13 = 169 pixels. Requiring more than 10 near the tick colour
        // proves a tick without fixing its exact shape.
        EXPECT_GT (countPixelsNear (paintCell (*inputs, row, 1, false), tickArea, tickGreen), 10) << "every row is on";
    }

    const auto unselected = paintCell (*inputs, 2, 2, false);
    EXPECT_EQ (unselected.getPixelAt (10, 5), juce::Colour (0xff212125));
    EXPECT_EQ (paintCell (*inputs, 2, 2, true).getPixelAt (10, 5), juce::Colour (0xffa9b3c2));
    // The unselected background 0xff212125 has a brightness of 37 / 255, about 0.145, so it would
    // fail the limit of 0.1 and just a darker line passes.
    EXPECT_EQ (unselected.getPixelAt (10, unselected.getHeight() - 1).getBrightness() < 0.1f, true) << "a black line along the bottom";

    // A switched-off device channel shows no tick.
    useInputs ({ 1 });
    // The mask is now binary 10: row 0 is off and row 1 is on, so one row must lose its tick while
    // the other keeps it.
    EXPECT_EQ (countPixelsNear (paintCell (*inputs, 0, 1, false), tickArea, tickGreen), 0);
    EXPECT_GT (countPixelsNear (paintCell (*inputs, 1, 1, false), tickArea, tickGreen), 10);
}

TEST_F (TwoChannelPage, VirtualChannelsAreAddedRemovedAndClearedWithTheirLabels)
{
    click ("btnAddVirtualInput");
    click ("btnAddVirtualInput");
    ASSERT_EQ (inputs->getNumRows(), 4);
    EXPECT_EQ (userLabelCell (*inputs, 3), juce::String ("Virtual 2"));

    click ("btnRemoveVirtualIn");
    EXPECT_EQ (inputs->getNumRows(), 3);
    EXPECT_EQ (core().numVirtualInputs, 1);
    // Removal takes the last virtual channel. Virtual 2 goes from index 3, and index 2, the first
    // after the two device inputs, keeps its label.
    EXPECT_EQ (core().inputLabels[2], juce::String ("Virtual 1"));

    click ("btnClearVirtualIn");
    EXPECT_EQ (inputs->getNumRows(), 2);
    EXPECT_EQ (core().inputLabels.size(), 2) << "the virtual labels went with them";

    click ("btnAddVirtualOut");
    click ("btnAddVirtualOut");
    click ("btnRemoveVirtualOut");
    // Two device outputs plus two virtual ones less the one removed make three rows.
    EXPECT_EQ (outputs->getNumRows(), 3);
    click ("btnClearVirtualOut");
    EXPECT_EQ (outputs->getNumRows(), 2);
    EXPECT_EQ (core().numVirtualOutputs, 0);

    // There are no virtual inputs left at this point, so the click must not take away one of the
    // two device rows instead.
    click ("btnRemoveVirtualIn");
    EXPECT_EQ (inputs->getNumRows(), 2) << "nothing to remove";
}

TEST_F (FourChannelPage, DisableSelectedKeepsAtLeastTwoDeviceChannelsOn)
{
    struct Case { std::initializer_list<int> active; std::initializer_list<int> selected; juce::String maskAfter; };

    // The masks are binary with channel 0 on the right. Taking 0 from { 0, 1, 2 } leaves { 1, 2 },
    // which is 110. Taking { 1, 2, 3 } from all four would leave channel 0 alone, so the whole
    // request is dropped and 1111 stays.
    const Case cases[] = {
        { { 0, 1 }, { 0 }, "11" },              // two on: nothing changes
        { { 0, 1, 2 }, { 0 }, "110" },          // three on: the selected one goes off
        { { 0, 1, 2, 3 }, { 1, 2, 3 }, "1111" } // it would leave one on
    };

    for (const auto& c : cases)
    {
        // Each case sets its own channels first, so the result of one does not carry over into the
        // next.
        useInputs (c.active);
        inputs->setSelectedRows (rows (c.selected));
        click ("btnDisableSelected");
        // BigInteger::toString leaves out leading zeros, so the text is shorter than four digits
        // when the upper channels are off.
        EXPECT_EQ (device().getActiveInputChannels().toString (2), c.maskAfter);
    }
}

TEST_F (FourChannelPage, SelectedVirtualRowsAndEnableAllLeaveTheHardwareNodesTheRealChannels)
{
    useInputs ({ 0, 1 });
    click ("btnAddVirtualInput");
    // Four device rows, shown whether on or off, and one virtual row, which is row 4.
    ASSERT_EQ (inputs->getNumRows(), 5);

    inputs->setSelectedRows (rows ({ 2, 4 }));
    click ("btnEnableSelected");

    // Channel 2 joins 0 and 1. The selected virtual row 4 adds no bit to the device's active
    // channels.
    EXPECT_EQ (device().getActiveInputChannels().toString (2), juce::String ("111"));
    EXPECT_EQ (core().requiredInputs, 4) << "three device inputs and one virtual";
    EXPECT_EQ (hardwareInputNodeChannels(), 4);

    // Selected again, so that this step does not rely on the selection having survived the click
    // before.
    inputs->setSelectedRows (rows ({ 2, 4 }));
    click ("btnDisableSelected");
    EXPECT_EQ (device().getActiveInputChannels().toString (2), juce::String ("11"));
    EXPECT_TRUE (core().isInputChannelActive (4)) << "a virtual input stays on";
    // Two device inputs are left, and the virtual one still counts: 2 + 1 = 3.
    EXPECT_EQ (hardwareInputNodeChannels(), 3);

    // Enable All asks for the virtual input's bit as well; JACK opens the ports it has.
    click ("btnEnableAllInputs");
    EXPECT_EQ (device().getActiveInputChannels().toString (2), juce::String ("1111"));
    // The virtual input would be bit 4, so a highest bit of 3 shows that it did not reach the
    // device's active channels.
    EXPECT_EQ (activeInputMaskHighestBit(), 3);
    EXPECT_EQ (core().requiredInputs, 5) << "four device inputs and one virtual, the virtual bit not counted twice";
    EXPECT_EQ (hardwareInputNodeChannels(), 5);

    click ("btnAddVirtualOut");
    click ("btnEnableAllOutputs");
    EXPECT_EQ (device().getActiveOutputChannels().toString (2), juce::String ("1111"));
    // On the output side the graph feeds the node, so its inputs are counted: four device channels
    // and one virtual.
    EXPECT_EQ (core().getRouter().getHardwareOutput()->getTotalNumInputChannels(), 5);
}

TEST_F (FourChannelPage, AUseClickInsideASelectionGivesTheWholeSelectionTheClickedRowsFlippedState)
{
    auto clickUse = [&] (int row)
    {
        // The helper posts its result through the engine, so messages are delivered before the
        // caller reads the mask. A failed assertion here leaves just the lambda.
        clickCell (*inputs, row, AudioChannelSelectionList::useColumn);
        ASSERT_TRUE (deliverPendingMessages());
    };

    useInputs ({ 0, 1, 2 });

    // The clicked row is off: the whole selection comes on.
    inputs->setSelectedRows (rows ({ 2, 3 }));
    // Row 3 is off while row 2 is on. Flipping each row by itself would give 1011, but both take
    // the new state of row 3, so the mask becomes 1111.
    clickUse (3);
    EXPECT_EQ (device().getActiveInputChannels().toString (2), juce::String ("1111"));
    EXPECT_EQ (inputs->getNumSelectedRows(), 2) << "the selection stays";

    // The clicked row is on: the whole selection goes off.
    clickUse (2);
    EXPECT_EQ (device().getActiveInputChannels().toString (2), juce::String ("11"));

    // Row 3 is off again, so this click switches rows 2 and 3 back on and gives the next step the
    // full mask 1111 to start from.
    clickUse (3);

    // Outside the selection only the clicked row flips.
    inputs->setSelectedRows (rows ({ 0, 1 }));
    // Row 3 goes from on to off, and the selected rows 0 and 1 keep their state, which turns 1111
    // into 111.
    clickUse (3);
    EXPECT_EQ (device().getActiveInputChannels().toString (2), juce::String ("111"));

    // Other columns do nothing.
    clickCell (*inputs, 0, AudioChannelSelectionList::deviceLabelColumn);
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (device().getActiveInputChannels().toString (2), juce::String ("111"));
}

TEST_F (TwoChannelPage, AnEditedUserLabelGoesToItsOwnChannelAtOnce)
{
    click ("btnAddVirtualInput");
    auto* label = dynamic_cast<tableEditLabel*> (inputs->getCellComponent (AudioChannelSelectionList::userLabelColumn, 1));
    ASSERT_NE (label, nullptr);
    // The label carries the row it edits, which must agree with the cell it was fetched from for
    // the text to reach the right channel.
    EXPECT_EQ (label->row, 1);
    EXPECT_FALSE (label->isEditableOnSingleClick());
    EXPECT_TRUE (label->isEditableOnDoubleClick());

    // The synchronous notification runs the label's listeners before setText returns, so the core
    // can be checked without delivering messages.
    label->setText ("Vocals", juce::sendNotificationSync);
    EXPECT_EQ (core().inputLabels[1], juce::String ("Vocals"));
    EXPECT_EQ (core().inputChannelNames[1], juce::String ("Vocals")) << "the names follow at once";

    // Cleared: the entry is empty and the cell shows the device's name again once the table updates.
    label->setText ({}, juce::sendNotificationSync);
    // The cleared entry stays in the list as an empty string. Removing it would move the virtual
    // channel's label from index 2 to index 1.
    EXPECT_EQ (core().inputLabels.size(), 3);
    EXPECT_TRUE (core().inputLabels[1].isEmpty());
    inputs->updateContent();
    EXPECT_EQ (userLabelCell (*inputs, 1), device().getInputChannelNames()[1]);

    // A row past the end of the label list: the list is padded, the label lands on its own channel.
    core().inputLabels.clear();
    auto* virtualLabel = dynamic_cast<tableEditLabel*> (inputs->getCellComponent (AudioChannelSelectionList::userLabelColumn, 2));
    ASSERT_NE (virtualLabel, nullptr);
    virtualLabel->setText ("Click", juce::sendNotificationSync);
    // The list was emptied, so writing to row 2 first needs two empty entries. Appending alone
    // would have put the text on channel 0.
    EXPECT_EQ (core().inputLabels, juce::StringArray ({ "", "", "Click" }));
    EXPECT_EQ (core().getChannelName (2, true), juce::String ("Click"));
}

TEST_F (TwoChannelPage, DefaultLabelsAreSavedAndLoadedBackForTheChannelsThatExist)
{
    click ("btnAddVirtualInput");
    // The empty middle entry checks that a channel without a label keeps its place through saving
    // and loading.
    core().inputLabels = juce::StringArray ({ "Kick", "", "Virtual 1" });
    core().outputLabels = juce::StringArray ({ "Left", "Right" });
    click ("SaveDefaultButton");

    auto file = openAppSupportPropertiesFile ("DefaultAudioLabels.xml");
    const auto stored = file->getXmlValue ("UserLabels");
    // The value has been read into its own XML element, so the properties object can be let go
    // before the page loads the same file again.
    file = nullptr;
    ASSERT_NE (stored, nullptr);
    EXPECT_TRUE (stored->hasTagName ("AudioUserLabels"));
    ASSERT_EQ (stored->getNumChildElements(), 2);
    EXPECT_EQ (stored->getChildElement (0)->getTagName(), juce::String ("InputLabels"));
    EXPECT_EQ (stored->getChildElement (1)->getTagName(), juce::String ("OutputLabels"));

    juce::StringArray inputTexts;

    for (auto* label : stored->getChildElement (0)->getChildIterator())
    {
        EXPECT_EQ (label->getTagName(), juce::String ("label"));
        // An element without text gives an empty string, so the unlabelled channel still counts
        // and the order can be compared.
        inputTexts.add (label->getAllSubText());
    }

    EXPECT_EQ (inputTexts, juce::StringArray ({ "Kick", "", "Virtual 1" }));

    // Edited, then loaded back; the virtual channel's label is dropped with the channel.
    click ("btnClearVirtualIn");
    // These texts differ from the saved ones, so finding the saved ones afterwards proves that
    // they were loaded.
    core().inputLabels = juce::StringArray ({ "Snare", "Hat" });
    core().outputLabels = juce::StringArray ({ "", "Mono" });
    click ("RestoreDefaultButton");

    // Three input labels were saved, but two channels exist now, so the third is cut off. The
    // empty second label replaces Hat instead of leaving it in place.
    EXPECT_EQ (core().inputLabels, juce::StringArray ({ "Kick", "" }));
    EXPECT_EQ (core().outputLabels, juce::StringArray ({ "Left", "Right" }));
    EXPECT_EQ (userLabelCell (*inputs, 0), juce::String ("Kick"));
    EXPECT_EQ (userLabelCell (*outputs, 1), juce::String ("Right"));
}

TEST_F (TwoChannelPage, LoadDefaultLabelsWithoutASavedDefaultChangesNothing)
{
    core().inputLabels = juce::StringArray ({ "Snare", "Hat" });
    // SetUp has deleted the labels file, so there is nothing to load here.
    click ("RestoreDefaultButton");
    EXPECT_EQ (core().inputLabels, juce::StringArray ({ "Snare", "Hat" }));
}

// The root's name does not matter: a device setup under any root is applied. A file that is no XML
// changes nothing, and the page says nothing of it.
TEST_F (FourChannelPage, AChannelSetupFileOfAnyRootRestoresTheChannelsAndAFileThatIsNoXmlChangesNothingSilently)
{
    const auto setupFile = getAppSupportFile ("channels.xml"), otherFile = getAppSupportFile ("other.xml");
    useInputs ({ 1, 3 });
    // The name is passed with the extension set, yet the file expected below is channels.xml.
    page->saveChannelsSettings (setupFile.withFileExtension ("set"));
    ASSERT_TRUE (setupFile.existsAsFile()) << "written as .xml whatever the extension";

    auto xml = juce::parseXML (setupFile);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("AudioChannels"));

    // All inputs are switched on before loading, so the mask 1010, channels 1 and 3, can come from
    // nowhere but the file.
    useInputs ({ 0, 1, 2, 3 });
    page->loadChannelsSettings (setupFile);
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (device().getActiveInputChannels().toString (2), juce::String ("1010"));
    EXPECT_TRUE (closeMessageBoxes().isEmpty()) << "a good file is not reported";

    // The same setup under another root.
    useInputs ({ 0, 1, 2, 3 });
    // The content of the saved setup is kept and just the root's tag changes, so any difference in
    // the result would be due to the name.
    xml->setTagName ("SomeOtherSettings");
    ASSERT_TRUE (xml->writeTo (otherFile));
    page->loadChannelsSettings (otherFile);
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (device().getActiveInputChannels().toString (2), juce::String ("1010"));
    EXPECT_TRUE (closeMessageBoxes().isEmpty()) << "another root is not reported";

    ASSERT_TRUE (otherFile.replaceWithText ("these are not the channels you are looking for"));
    // The label is set directly in the core, without telling the page, so that the cell check
    // below can notice the tables being refreshed.
    core().inputLabels.set (0, "Kick");
    page->loadChannelsSettings (otherFile);
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (device().getActiveInputChannels().toString (2), juce::String ("1010")) << "no channel changed";
    EXPECT_EQ (userLabelCell (*inputs, 0), juce::String ("Kick")) << "the tables are read again all the same";
    EXPECT_TRUE (closeMessageBoxes().isEmpty()) << "the page shows no message of its own";

    setupFile.deleteFile();
    otherFile.deleteFile();
}

// JACK opens only the ports it has, so the masks asked for are read from a device that keeps them.
TEST (AudioChannelPageMasks, VirtualRowsSetTheirBitsAndEnableAllSetsEveryRowsBit)
{
    // Declared before the core, which is built on it, so it is destroyed after the core.
    DataModule::Ptr dataModule (new DataModule());
    AudioCore core (*dataModule);
    auto type = std::make_unique<CountedDeviceType>();
    // The channel count must be set before the type is moved into the core, as the pointer is null
    // from then on.
    type->numInputs = 4;
    core.addAudioDeviceType (std::move (type));
    core.setCurrentAudioDeviceType ("Counted", true);

    auto setup = core.getAudioDeviceSetup();
    setup.inputDeviceName = setup.outputDeviceName = "counted";
    setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
    // setRange takes a start and a count, so bits 0 and 1 go on and the device begins with two
    // active channels each way.
    setup.inputChannels.setRange (0, 2, true);
    setup.outputChannels.setRange (0, 2, true);
    ASSERT_EQ (core.setAudioDeviceSetup (setup, true), juce::String());
    core.addVirtualInput();
    core.addVirtualOutput();
    core.addVirtualOutput();
    ASSERT_TRUE (deliverPendingMessages());

    AudioChannelOptionsComp page (core);
    page.setSize (680, 660);
    auto* inputs = findByTestId<AudioChannelSelectionList> (page, "inputPatchList");
    ASSERT_NE (inputs, nullptr);
    // Four device inputs, of which two are on, and one virtual input in row 4.
    ASSERT_EQ (inputs->getNumRows(), 5);

    auto* device = dynamic_cast<CountedDevice*> (core.getCurrentAudioDevice());
    ASSERT_NE (device, nullptr);

    auto click = [&] (const char* id)
    {
        auto* button = findByTestId<juce::Button> (page, id);
        ASSERT_NE (button, nullptr) << id;
        button->triggerClick();
        ASSERT_TRUE (deliverPendingMessages());
        // A changed setup may replace the device object, so the pointer is fetched again after
        // each click and the checks never read a stale one.
        device = dynamic_cast<CountedDevice*> (core.getCurrentAudioDevice());
        ASSERT_NE (device, nullptr);
    };

    struct Case { const char* button; std::initializer_list<int> selected; const char* inputsAsked; int requiredInputs; };

    // The cases run in order, each from the state the last one left. Bits 0 and 1 plus 2 and 4
    // make 10111, with three device inputs and one virtual required. Removing 2 and 4 gives 11,
    // and 2 + 1 = 3. Removing 0 as well would leave one bit, so 11 stays. Enable All then asks for
    // five bits.
    const Case cases[] = {
        { "btnEnableSelected", { 2, 4 }, "10111", 4 },    // the virtual row's bit as well, counted once
        { "btnDisableSelected", { 2, 4 }, "11", 3 },       // the virtual channel stays on all the same
        { "btnDisableSelected", { 0, 4 }, "11", 3 },       // one bit would stay: nothing is applied
        { "btnEnableAllInputs", {}, "11111", 5 },          // bits 0 to n+v-1
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button);
        inputs->setSelectedRows (rows (c.selected));
        click (c.button);
        // The requested mask is what the page asked for, virtual bit included. The active channels
        // checked next are the device's own, so for 10111 there are three of them while
        // requiredInputs is 4.
        EXPECT_EQ (device->requestedInputs.toString (2), juce::String (c.inputsAsked));
        EXPECT_EQ (device->getActiveInputChannels().countNumberOfSetBits(), c.requiredInputs - 1) << "the device's own channels";
        EXPECT_EQ (core.requiredInputs, c.requiredInputs);
        EXPECT_TRUE (core.isInputChannelActive (4));
    }

    // Two device outputs and two virtual ones: bits 0 to 3.
    click ("btnEnableAllOutputs");
    EXPECT_EQ (device->requestedOutputs.toString (2), juce::String ("1111"));
    // Two device channels and two virtual ones make four. Counting the virtual bits of the mask as
    // device channels too would give more.
    EXPECT_EQ (core.requiredOutputs, 4);
    EXPECT_EQ (core.getRouter().getHardwareOutput()->getTotalNumInputChannels(), 4);
}
