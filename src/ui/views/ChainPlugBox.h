#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processors/PluginContainer.h"
#include "ui/look/IconButton.h"
#include "ui/look/PressModifiers.h"
#include "ui/panels/LevelMeter.h"
#include "ui/shell/PassMouseLabel.h"

class PluginWindowManager;

/**
    One plug-in of a chain in the chain view's strip: its name (renamed in place), info line, state
    buttons, input and output meters, thumbnail or active snapshot name, and marks for a missing
    plug-in and for a channel layout the plug-in did not take. A click selects the plug-in, a right click opens its options
    menu, a double click shows or hides its window; the tile is dragged to move or copy the plug-in
    and takes drops of other tiles of its chain. Message thread only.
*/
class ChainPlugBox  : public juce::Component,
                      public juce::Button::Listener,
                      public juce::ChangeListener,
                      public juce::DragAndDropContainer,
                      public juce::DragAndDropTarget,
                      public vmProcessorListener,
                      public juce::Label::Listener
{
public:
    explicit ChainPlugBox (PluginWindowManager&);
    ~ChainPlugBox() override;

    /** The drag description of the chain view's tiles. */
    static constexpr const char* dragDescription = "chainPlugin";

    /** Whether the modifiers held now turn a drop into a copy (Ctrl, Alt or Cmd). */
    static bool isCopyDrop();

    /** The plug-in of a dragged tile, as its chain holds it; null when the drag is no tile's, the tile
        shows nothing or the plug-in is no longer in its chain. */
    static std::shared_ptr<PluginContainer> findDraggedPlugin (const SourceDetails&);

    /** The drag distance, in pixels, from which a press on the tile becomes a drag. */
    static constexpr int dragThreshold = 21;

    /** Shows the plug-in (or nothing): moves the registrations, reloads the thumbnail and refreshes. */
    void setPlugin (PluginContainer* newPlugin);
    PluginContainer* getPlugin() const noexcept                 { return static_cast<PluginContainer*> (plugin.get()); }

    const juce::Image& getThumbnail() const noexcept            { return thumbnail; }
    const LevelMeter& getInputMeter() const noexcept            { return inputMeter; }
    const LevelMeter& getOutputMeter() const noexcept           { return outputMeter; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void processorChanged (VmProcessorBase*) override;
    void processorChannelsChanged (VmProcessorBase*) override;
    void processingStateChanged (VmProcessorBase*) override {}

    void labelTextChanged (juce::Label*) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

private:
    void unbindPlugin();
    void attachMeters();
    void loadThumbnail();
    void refreshViewButton();
    void refreshSnapshotLabel();
    void togglePluginWindow();
    bool isSoloInPlaceMode() const;

    juce::WeakReference<VmProcessorBase> plugin;
    PluginWindowManager& windowManager;
    std::unique_ptr<juce::Drawable> warningImage;
    LevelMeter inputMeter { true }, outputMeter { false };
    std::unique_ptr<PassMouseLabel> nameLabel;
    std::unique_ptr<juce::Label> typeLabel;
    std::unique_ptr<IconButton> powerButton, bypassButton, audioMuteButton, midiMuteButton, optionsButton, viewButton,
                                isolateButton, listenButton;
    std::unique_ptr<PressModifiers> midiMutePress;
    juce::Label snapshotLabel;
    juce::Image thumbnail;
    bool showSnapshotName = false;
    bool pressOpenedMenu = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainPlugBox)
};
