#pragma once

#include <juce_core/juce_core.h>

namespace juce
{
    class ActionListener;
    class ApplicationCommandTarget;
    class ValueTree;
}

/**
    What the model asks of the program's window: the plug-in windows and view sets, the processor
    selection, the application commands, and the window's own state in the project file, which the
    window writes into the project's sections and reads back from them. The main component implements it and registers itself with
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

    /** The short name that the program's own command table gives the command; empty for any other id
        (the plug-in windows' and the workspaces' commands among them). */
    virtual juce::String getOwnCommandShortName (int commandId) const = 0;

    /** Takes or gives back the user's input: a project being loaded or reset takes it. */
    virtual void setWindowEnabled (bool shouldBeEnabled) = 0;

    /** Starts or stops the level meters' refresh, which pauses while a project loads. */
    virtual void setMetersRunning (bool shouldRun) = 0;

    /** Closes the plug-in windows of the current view set. */
    virtual void closePluginWindows() = 0;

    /** Selects no processor and leaves one empty view set, as an empty project has. */
    virtual void resetViewSets() = 0;

    /** The property of the "WindowManager" section that holds the plug-in navigator's openness,
        scroll position and selection: how the list is looked at, never an edit. */
    static inline const juce::Identifier navigatorOpennessId { "navigatorOpenness" };

    /** The view sets and the plug-in navigator's openness: written into the project's (empty)
        "WindowManager" section; read from a loaded one into the sets there are. */
    virtual void writeViewSets (juce::ValueTree& section) = 0;
    virtual void readViewSets (const juce::ValueTree& section) = 0;

    /** The boxes' places of the wire view: written into the project's (empty) "Nodes" tree; read from a
        loaded one, which may be invalid (no places stored). */
    virtual void writeNodePositions (juce::ValueTree& nodes) = 0;
    virtual void readNodePositions (const juce::ValueTree& nodes) = 0;

    /** The workspaces: written into the project's (empty) "Workspaces" section; read from a loaded one,
        which replaces the ones there are (a file without the section reads nothing). */
    virtual void writeWorkspaces (juce::ValueTree& section) = 0;
    virtual void readWorkspaces (const juce::ValueTree& section) = 0;
};
