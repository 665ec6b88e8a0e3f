#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class AudioCore;
namespace AudioEngine { class AudioHardwareProcessor; }

/**
    The table of one direction's audio channels on the "Audio Inputs & Outputs" page: row r is channel
    index r of the engine (the device's channels, then the virtual ones), with its "Use" tick, its
    editable user label and the device's own name.

    Every click and edit goes to the engine at once; the table follows the engine's change messages.
    Message thread only.
*/
class AudioChannelSelectionList  : public juce::TableListBox,
                                   public juce::ChangeListener
{
public:
    enum Direction { inputs = 0, outputs = 1 };

    enum ColumnIds
    {
        useColumn = 1,
        userLabelColumn = 2,
        deviceLabelColumn = 3
    };

    AudioChannelSelectionList (AudioCore&, int direction);
    ~AudioChannelSelectionList() override;

    /** Switches on every channel of the direction: the mask covers the device's channels and the
        virtual ones behind them. */
    void enableAllChannels();

    /** Reads the row count and the user labels again. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    //==============================================================================
    /** The table model of one list. */
    class ChannelListModel  : public juce::TableListBoxModel,
                              public juce::Label::Listener
    {
    public:
        ChannelListModel (AudioCore&, int direction, AudioChannelSelectionList& owner);

        int getNumRows() override;
        void paintRowBackground (juce::Graphics&, int row, int width, int height, bool rowIsSelected) override;
        void paintCell (juce::Graphics&, int row, int column, int width, int height, bool rowIsSelected) override;
        juce::Component* refreshComponentForCell (int row, int column, bool isRowSelected,
                                                  juce::Component* existingComponentToUpdate) override;

        /** A "Use" click: inside the selection the whole selection takes the clicked row's flipped
            state, otherwise only that channel flips. */
        void cellClicked (int row, int column, const juce::MouseEvent&) override;

        /** Stores an edited user label in the engine's label list. */
        void labelTextChanged (juce::Label*) override;

        /** Sets the mask bits of the selected rows, virtual rows included, on or off, unless fewer than
            two bits would stay set. A virtual channel itself stays on whatever its bit. */
        void setSelectedChannelsActive (bool active);

    private:
        bool isInput() const noexcept                   { return direction == inputs; }
        int getNumDeviceChannels() const;
        bool isChannelActive (int row) const;
        juce::String getDeviceLabel (int row) const;

        AudioCore& audioCore;
        const int direction;
        AudioChannelSelectionList& owner;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelListModel)
    };

    ChannelListModel& getChannelModel() noexcept        { return *model; }

private:
    /** Remembers the selection a mouse press finds, which the table narrows to the clicked row before
        it reports the click. */
    struct SelectionAtPress  : public juce::MouseListener
    {
        explicit SelectionAtPress (juce::ListBox& l) : list (l) {}
        void mouseDown (const juce::MouseEvent&) override      { rows = list.getSelectedRows(); }
        void mouseUp (const juce::MouseEvent&) override        { rows.clear(); }

        juce::ListBox& list;
        juce::SparseSet<int> rows;
    };

    /** Applies the channel mask of a direction as the chosen setup. The engine's required count
        becomes the switched-on device channels plus the virtual ones: bits past the device's channels
        are not counted, or the hardware node would get channels twice over. */
    static void applyDeviceChannels (AudioCore&, juce::BigInteger channels, bool isInput);

    /** The rows a "Use" click applies to: those selected when the mouse was pressed, or the present
        selection when no press is under way. */
    juce::SparseSet<int> getSelectionForClick() const;

    /** The router's hardware node of this list's direction. */
    AudioEngine::AudioHardwareProcessor& getHardwareNode() const;

    AudioCore& audioCore;
    const int direction;
    std::unique_ptr<ChannelListModel> model;
    SelectionAtPress selectionAtPress { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioChannelSelectionList)
};
