/*
 * Fills a chooser with recallable targets and passes the chosen one to the derived page.
 * listTargets supplies the targets and recallTarget stores the choice, while editableCue guards
 * both directions. The chooser's items and shownIds are filled together and must stay parallel,
 * because a choice is looked up by its position in shownIds.
 */
#include "ui/cues/RecallTargetCueEditor.h"
#include "cues/RecallByIdCue.h"
#include "ui/shell/UiComponent.h"

RecallTargetCueEditor::RecallTargetCueEditor (Cue* c, DataModule& dm, int typeId, const juce::String& captionText,
                                              juce::Rectangle<int> chooserBounds)
    : CueEditorContentBase (c, dm), cueTypeId (typeId)
{
    styleComboBox (cmbWorkspace);
    cmbWorkspace.setBounds (chooserBounds);
    cmbWorkspace.addListener (this);
    addAndMakeVisible (cmbWorkspace);

    styleLabel (caption);
    caption.setText (captionText, juce::dontSendNotification);
    caption.setBounds (2, 5, 150, 24);
    addAndMakeVisible (caption);

    // The chooser is not filled here: refreshFromCue calls the pure virtual listTargets, which
    // must not be reached before the derived page is constructed.
    setTestIdsFromNames (*this);
    setSize (600, 400);
}

RecallTargetCueEditor::~RecallTargetCueEditor() = default;

RecallByIdCue* RecallTargetCueEditor::editableCue (UiComponent*& ui) const
{
    ui = UiComponent::of (dataModule);
    auto* c = cue.get();

    // The type id is compared as well, since the cast alone would accept every kind of
    // RecallByIdCue. When the result is not null, ui is not null either.
    if (ui == nullptr || c == nullptr || c->getTypeId() != cueTypeId)
        return nullptr;

    return dynamic_cast<RecallByIdCue*> (c);
}

void RecallTargetCueEditor::refreshFromCue()
{
    // Silent, because a notification would reach comboBoxChanged with nothing selected and make
    // the cue recall none.
    cmbWorkspace.clear (juce::dontSendNotification);
    shownIds.clearQuick();

    UiComponent* ui = nullptr;
    auto* target = editableCue (ui);

    if (target == nullptr)
        return;

    for (const auto& t : listTargets (*ui))
    {
        // An item needs a text; a nameless target keeps its place all the same.
        cmbWorkspace.addItem (t.name.isNotEmpty() ? t.name : juce::String ("(no name)"), shownIds.size() + 1);
        shownIds.add (t.id);
    }

    // The last of several targets with the cue's id, as the cue finds it when fired.
    int shown = 0;

    for (int i = 0; i < shownIds.size(); ++i)
        if (shownIds[i] == target->getTargetId())
            shown = i + 1;

    // Item ids are positions plus 1, as a ComboBox reserves 0 for "nothing selected": ids 7, 9, 9
    // with target 9 select item 3, an unknown target selects none.
    cmbWorkspace.setSelectedId (shown, juce::dontSendNotification);
}

void RecallTargetCueEditor::comboBoxChanged (juce::ComboBox*)
{
    UiComponent* ui = nullptr;
    auto* target = editableCue (ui);

    if (target == nullptr)
        return;

    const auto index = cmbWorkspace.getSelectedItemIndex();

    if (juce::isPositiveAndBelow (index, shownIds.size()))
    {
        for (const auto& t : listTargets (*ui))
        {
            if (t.id == shownIds[index])
            {
                recallTarget (*target, t);
                return;
            }
        }
    }

    recallTarget (*target, {});   // the target is gone since the fill: the cue recalls none
}
