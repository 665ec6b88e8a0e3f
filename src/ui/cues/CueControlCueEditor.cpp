/*
 * Edits a control cue's action, target list and target cue through three choosers. refreshFromCue
 * rebuilds the list and cue choosers and records the ids behind their items in shownListIds and
 * shownCueIds, in item order. comboBoxChanged turns a selected position back into an action or an
 * id, and a list or cue is looked up again before it is stored, since it may have gone after the
 * chooser was filled. If the lookup fails, a refresh brings back the cue's stored target.
 */
#include "ui/cues/CueControlCueEditor.h"
#include "app/DataModule.h"
#include "cues/CueControlCue.h"
#include "cues/CueList.h"
#include "cues/CueListManager.h"

namespace
{
    /** The command chooser's items in order (item id = index + 1) with the action each stands for. */
    struct Command { const char* text; int action; };

    // A position in this table links an item to its action both ways, so entries can be reordered
    // or added here without touching the loops.
    const Command commands[] = {
        { "Fire Cue",                   CueControlCue::fireCueAction },
        { "Fire Next Cue In List",      CueControlCue::goNextAction },
        { "Go To Cue (Set as \"Next\")", CueControlCue::setNextCueAction },
        { "Arm List",                   CueControlCue::armListAction }
    };

    // The other actions need no single cue, so refreshFromCue hides the cue chooser for them.
    bool namesACue (int action)
    {
        return action == CueControlCue::fireCueAction || action == CueControlCue::setNextCueAction;
    }

    /** Whether the cue is the candidate or lies inside it: a control cue must not target its own group. */
    bool holds (const Cue& candidate, const Cue& cue)
    {
        // The walk starts at the cue itself and climbs through its parents. For a control cue
        // inside group A, both the cue and A give true, while a neighbour of A gives false.
        for (const Cue* c = &cue; c != nullptr; c = c->getParent())
            if (c == &candidate)
                return true;

        return false;
    }
}

CueControlCueEditor::CueControlCueEditor (Cue* c, DataModule& dm)
    : CueEditorContentBase (c, dm)
{
    addChooser (cmbCommand, "The action that should be performed on the Cue/Cuelist", { 5, 30, 179, 24 }, {});
    addLabel (commandLabel, { 2, 5, 150, 24 });
    addChooser (cmbList, "The target cue list", { 195, 30, 179, 24 }, "Select List");
    addLabel (listLabel, { 192, 5, 150, 24 });
    addChooser (cmbCue, "The target cue", { 387, 30, 179, 24 }, "Select Cue");
    addLabel (cueLabel, { 384, 5, 150, 24 });

    // Ids start at 1 because a combo box uses 0 for "nothing selected".
    for (int i = 0; i < (int) std::size (commands); ++i)
        cmbCommand.addItem (commands[i].text, i + 1);

    // Only the commands are filled in so far; the list and cue choosers stay empty until
    // refreshFromCue runs.
    setTestIdsFromNames (*this);
}

CueControlCueEditor::~CueControlCueEditor() = default;

void CueControlCueEditor::addChooser (juce::ComboBox& box, const juce::String& tooltip, juce::Rectangle<int> bounds,
                                      const juce::String& textWhenNothingSelected)
{
    styleComboBox (box, textWhenNothingSelected);
    box.setTooltip (tooltip);
    box.setBounds (bounds);
    box.addListener (this);
    addAndMakeVisible (box);
}

void CueControlCueEditor::addLabel (juce::Label& label, juce::Rectangle<int> bounds)
{
    styleLabel (label);
    label.setBounds (bounds);
    addAndMakeVisible (label);
}

void CueControlCueEditor::refreshFromCue()
{
    auto* control = dynamic_cast<CueControlCue*> (cue.get());

    if (control == nullptr)
        return;

    for (int i = 0; i < (int) std::size (commands); ++i)
    {
        if (commands[i].action == control->getControlAction())
        {
            cmbCommand.setSelectedId (i + 1, juce::dontSendNotification);
            cmbCue.setVisible (namesACue (commands[i].action));
        }
    }

    auto& manager = dataModule.getCueListManager();
    // Items and recorded ids are cleared and refilled together, as position i in one must match
    // position i in the other. No notification is sent, or rebuilding would run comboBoxChanged
    // and could write to the cue.
    cmbList.clear (juce::dontSendNotification);
    shownListIds.clearQuick();

    for (int i = 0; i < manager.getNumCueLists(); ++i)
    {
        auto* list = manager.getCueList (i);
        cmbList.addItem (list->getDisplayName(), i + 1);
        shownListIds.add (list->getUid());
    }

    // The third list has index 2 and so item id 3. An id not found gives -1 + 1 = 0, which selects
    // nothing and shows "Select List".
    cmbList.setSelectedId (shownListIds.indexOf (control->externalListId) + 1, juce::dontSendNotification);

    cmbCue.clear (juce::dontSendNotification);
    shownCueIds.clearQuick();
    auto* target = manager.getCueListById (control->externalListId);

    if (target == nullptr)
        return;

    // Only the list's direct children are offered, not cues inside its groups.
    for (int i = 0; i < target->getNumChildren(); ++i)
    {
        auto* child = target->getChild (i);
        cmbCue.addItem (child->getCueNumber() + " - " + child->getDisplayName(), i + 1);
        // The control cue itself and the groups around it stay visible but cannot be picked.
        cmbCue.setItemEnabled (i + 1, ! holds (*child, *control));
        shownCueIds.add (child->getUid());
    }

    cmbCue.setSelectedId (shownCueIds.indexOf (control->getTargetCueId()) + 1, juce::dontSendNotification);
}

void CueControlCueEditor::comboBoxChanged (juce::ComboBox* box)
{
    auto* control = dynamic_cast<CueControlCue*> (cue.get());

    if (control == nullptr)
        return;

    if (box == &cmbCommand)
    {
        // The index is -1 when nothing is selected, so it is checked before it reaches the table.
        if (const auto index = cmbCommand.getSelectedItemIndex(); juce::isPositiveAndBelow (index, (int) std::size (commands)))
            control->setControlAction (commands[index].action);
    }
    else if (box == &cmbList)
    {
        chooseList();
    }
    else if (box == &cmbCue)
    {
        chooseCue (*control);
    }
}

void CueControlCueEditor::chooseList()
{
    // Going by the recorded id, not the position, still finds the chosen list if the lists were
    // reordered since the refresh.
    const auto listId = shownListIds[cmbList.getSelectedItemIndex()];

    if (dataModule.getCueListManager().getCueListById (listId) != nullptr)
        writeCue<CueControlCue> (cue, [listId] (CueControlCue& c) { c.externalListId = listId; });
    else
        refreshFromCue();   // the list is gone: the chooser shows the cue's target again
}

void CueControlCueEditor::chooseCue (CueControlCue& control)
{
    const auto cueId = shownCueIds[cmbCue.getSelectedItemIndex()];
    auto* target = dataModule.getCueListManager().getCueListById (control.externalListId);

    // With no item selected the index is -1 and the array yields 0, so the loop is skipped, as it
    // is when the target list is gone; both end in the refresh below.
    for (int i = 0; target != nullptr && cueId != 0 && i < target->getNumChildren(); ++i)
    {
        if (target->getChild (i)->getUid() == cueId)
        {
            control.setTargetCueId (cueId);
            return;
        }
    }

    refreshFromCue();   // the cue is gone from the list: the chooser shows the cue's target again
}
