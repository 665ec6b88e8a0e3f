#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Cue;
class CueBasicsEditor;
class CueEditorContentBase;
class DataModule;

/**
    The inspector of one cue: a tab per page, first the pages of the cue's type, then "Cue", and for
    groups and lists "Triggers". Built anew for every selection; the pages follow the cue themselves.
*/
class CueEditorBase  : public juce::TabbedComponent
{
public:
    CueEditorBase (Cue* cue, DataModule&);
    ~CueEditorBase() override;

    /** Only replaces the cue pointer; the pages keep theirs. */
    virtual void setCue (Cue* newCue)                        { cue = newCue; }

    /** The background of every tab, which the pages let show through. */
    static constexpr juce::uint32 tabColour = 0xff3b3b3b;

private:
    /** Appends the pages of the cue's type in their tab order; a plain cue, a group and a list have
        none. */
    void addTypePages (DataModule&);

    /** Sizes and fills the page, then appends it as a tab that owns it. */
    void addPage (std::unique_ptr<CueEditorContentBase> page, const juce::String& tabName);

    Cue* cue;
    std::unique_ptr<CueBasicsEditor> basicsPage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueEditorBase)
};
