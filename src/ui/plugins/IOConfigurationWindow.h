#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/DataModule.h"
#include "processors/ProcessorAddRemoveListener.h"
#include "ui/look/IconButton.h"

class PluginContainer;

/**
    Edits the buses of one hosted plug-in: a column of input buses and one of output buses, each bus a
    row with its name and a choice of the channel layouts it supports, and buttons that add or remove a
    bus where the plug-in allows it.

    The plug-in's processing is suspended from the window's construction to its destruction. The window
    shares ownership of the plug-in, so that the plug-in outlives it, and closes its call-out box when the
    plug-in is removed from the project meanwhile. Message thread only.

    @see showIOConfigurationWindow
*/
class IOConfigurationWindow  : public juce::Component,
                               private juce::Button::Listener,
                               private juce::ChangeListener,
                               private ProcessorAddRemoveListener
{
public:
    /** One bus: its name and its channel layout; a chosen layout is applied to the plug-in at once. */
    class BusConfigComp  : public juce::Component,
                           public juce::ChangeBroadcaster
    {
    public:
        BusConfigComp();
        ~BusConfigComp() override;

        /** Shows the bus of that side and index of the container's plug-in and lists its layouts. */
        void setBus (PluginContainer&, int busIndex, bool isInput);

        /** Gives the bus the layout, the plug-in first and then its container; a layout either refuses
            leaves both as they were. Then the router drops connections that no longer fit and the row
            sends its change message, whatever the outcome. */
        void applyLayout (const juce::AudioChannelSet&);

        juce::ComboBox& getChannelCombo() noexcept      { return channelCombo; }
        juce::Label& getNameLabel() noexcept            { return nameLabel; }

        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        bool setLayouts (const juce::AudioChannelSet&);

        /** The plug-in's bus of this row, the plug-in released first; null without one. */
        juce::AudioProcessor::Bus* getReleasedPluginBus();

        PluginContainer* container = nullptr;
        int busIndex = 0;
        bool isInput = true;

        juce::Label nameLabel { {}, "Bus" };
        juce::Label channelsLabel { {}, "Number of channels" };
        juce::ComboBox channelCombo { "channelCombo" };

        JUCE_DECLARE_WEAK_REFERENCEABLE (BusConfigComp)
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BusConfigComp)
    };

    /** Suspends the plug-in's processing and shows its buses. */
    explicit IOConfigurationWindow (std::shared_ptr<PluginContainer> plugin);

    /** Resumes the plug-in's processing, unless it was removed meanwhile. */
    ~IOConfigurationWindow() override;

    /** Brings the add and remove buttons, the bus rows and the sizes in line with the plug-in. */
    void updateBusComponents();

    const juce::OwnedArray<BusConfigComp>& getBusRows (bool isInput) const noexcept
    {
        return isInput ? inputRows : outputRows;
    }

    juce::Button& getAddButton (bool isInput) noexcept      { return isInput ? addInputBus : addOutputBus; }
    juce::Button& getRemoveButton (bool isInput) noexcept   { return isInput ? removeInputBus : removeOutputBus; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void processorAdded (std::shared_ptr<VmProcessorBase>) override {}
    void processorRemoved (VmProcessorBase&) override;

    void updateRows (juce::OwnedArray<BusConfigComp>&, juce::Component& column, bool isInput);
    void layOutColumn (juce::Component& column, juce::Viewport&, const juce::OwnedArray<BusConfigComp>&,
                       juce::Button& add, juce::Button& remove);
    void setUpButton (IconButton&, juce::Component& column, bool isAdd);

    // The plug-in's container lives on through the data module it refers to.
    DataModule::Ptr dataModule;
    std::shared_ptr<PluginContainer> container;
    bool pluginRemoved = false;

    juce::OwnedArray<BusConfigComp> inputRows, outputRows;
    juce::Label title { "title", "Bus configuration:" };
    juce::Label inputsLabel { "inputsLabel", "Input Buses:" };
    juce::Label outputsLabel { "outputsLabel", "Output Buses:" };
    IconButton addInputBus { "addInpBus", "Add input bus" };
    IconButton removeInputBus { "removeInpBus", "Remove input bus" };
    IconButton addOutputBus { "addOutBus", "Add output bus" };
    IconButton removeOutputBus { "removeOutBus", "Remove output bus" };
    juce::Component inputColumn, outputColumn;
    juce::Viewport inputViewport, outputViewport;
    juce::Label infoLabel { "infoLabel", "Audio processing is disabled while changing I/O-configuration" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IOConfigurationWindow)
};

/** Opens the plug-in's bus window in a call-out box pointing at the mouse, without waiting; the box owns
    the window and deletes it when dismissed, which resumes the plug-in's processing. */
void showIOConfigurationWindow (std::shared_ptr<PluginContainer> plugin);
