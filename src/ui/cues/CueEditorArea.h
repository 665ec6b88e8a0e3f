#pragma once

#include "ui/cues/CueSelectionListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CueEditorBase;
class DataModule;

/**
    The pane of a cue list editor that shows the inspector of the first selected cue. Every selection
    builds a new inspector, complete before the old one goes; it opens on the tab index the old one
    showed when it has that many tabs.
*/
class CueEditorArea  : public juce::Component,
                       public CueSelectionListener
{
public:
    explicit CueEditorArea (DataModule&);
    ~CueEditorArea() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void cueSelectionChanged (const juce::Array<Cue*>& selectedCues) override;

    /** The present inspector, or null. */
    CueEditorBase* getEditor() const noexcept                { return editor.get(); }

private:
    std::unique_ptr<CueEditorBase> editor;
    DataModule& dataModule;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueEditorArea)
};
