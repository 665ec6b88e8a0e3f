/*
 * Passes its text on as the default name at each edit and saves it after the common values.
 */
#include "cues/CommentCue.h"
#include "app/CueIDs.h"

CommentCue::CommentCue()
    : CueAction (commentCueTypeId)
{
}

void CommentCue::setComment (const juce::String& newComment)
{
    comment = newComment;
    updateDefaultName();
    settingChanged();
}

void CommentCue::updateDefaultName()
{
    setDefaultName (comment);
}

Cue* CommentCue::clone() const
{
    return cloneAs<CommentCue> (*this);
}

void CommentCue::writeToValueTree (juce::ValueTree& tree) const
{
    CueAction::writeToValueTree (tree);
    tree.setProperty (CueIDs::comment, comment, nullptr);
}

void CommentCue::readFromValueTree (const juce::ValueTree& tree, bool assignNewUid)
{
    CueAction::readFromValueTree (tree, assignNewUid);
    // A tree without the property empties the text, whereas the base read keeps the present cue
    // name and number.
    comment = tree.getProperty (CueIDs::comment, juce::String()).toString();
}
