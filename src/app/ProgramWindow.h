#pragma once

#include <juce_core/juce_core.h>

namespace juce
{
    class ActionListener;
    class ApplicationCommandTarget;
}

/**
    What the model asks of the program's window: the plug-in windows and view sets, the processor
    selection and the application commands. The main component implements it and registers itself with
    the data module for its lifetime; without a window the model asks nothing. Message thread only.
*/
class ProgramWindow
{
public:
    virtual ~ProgramWindow() = default;

    /** Shows the plug-in's window in the current view set. */
    virtual void showPluginWindow (juce::uint32 processorId) = 0;

    /** Hides the plug-in's window in the current view set. */
    virtual void hidePluginWindow (juce::uint32 processorId) = 0;

    /** Whether the current view set shows the plug-in's window. */
    virtual bool isPluginWindowOpen (juce::uint32 processorId) const = 0;

    /** Makes the processor the only selected one. */
    virtual void selectProcessor (juce::uint32 processorId) = 0;

    /** Recalls the view set at that 0-based index, as the window's own view-set commands do. */
    virtual void recallViewSet (int index) = 0;

    /** The names of the view sets, in their order. */
    virtual juce::StringArray getViewSetNames() const = 0;

    /** The index of the current view set, -1 when there is none. */
    virtual int getCurrentViewSetIndex() const = 0;

    /** The view sets' action messages ("ViewSetRecalled", "ViewSetAdded", "ViewSetRemoved",
        "ViewSetsClear", "ViewSetRename") reach the listener until it is removed. */
    virtual void addViewSetListener (juce::ActionListener*) = 0;
    virtual void removeViewSetListener (juce::ActionListener*) = 0;

    /** The first target of the program's application commands. */
    virtual juce::ApplicationCommandTarget& getCommandTarget() = 0;
};
