#pragma once

#include "ui/cues/CueListUiItem.h"
#include "ui/look/IconButton.h"

/**
    What a cue list row shows: the cue's state as its colour (next, running, current or idle), a group's
    number and open/closed mark, the type's icon, the name, the active triggers and, for cues that are
    no groups, the pre-wait, fade and post-wait times counting down while they run, each with a button
    that opens an editor for that time. An audio cue whose file does not play as it should shows, in
    the name's place, its name over the reason in a warning colour. Clicks outside the buttons go
    through to the tree.

    Everything is read from the cue at paint time; the engine writes the run state meanwhile, so a row
    may show a value one engine tick old. Nothing is drawn once the item or its cue is gone.
*/
class CueListUiItem::CueListUiItemContent  : public juce::Component,
                                             public juce::Button::Listener,
                                             private juce::ChangeListener
{
public:
    explicit CueListUiItemContent (CueListUiItem&);
    ~CueListUiItemContent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Opens the editor of the button's time in a call-out box beside it. */
    void buttonClicked (juce::Button*) override;

private:
    /** The cue changed: its file's problem is shown anew. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void showFileProblem();
    void paintTimes (juce::Graphics&, Cue&);
    std::unique_ptr<IconButton> makeButton (const juce::String& name, const juce::String& tooltip, const juce::Drawable&);

    juce::WeakReference<CueListUiItem> item;
    juce::WeakReference<Cue> audioCue;   // listened to for its file's problem
    juce::Label fileProblem;
    std::unique_ptr<IconButton> fadeButton, preWaitButton, postWaitButton;
    std::unique_ptr<juce::Drawable> closedArrow, openArrow, midiTriggerIcon, oscTriggerIcon, timecodeTriggerIcon, typeIcon;
    juce::Rectangle<int> numberArea, nameArea, fadeArea, preWaitArea, postWaitArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueListUiItemContent)
};
