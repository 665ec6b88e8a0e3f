#pragma once

#include "cues/CueAction.h"

/** Carries a text and does nothing when fired: it marks a place in a list. Its text is its default
    name. */
class CommentCue  : public CueAction
{
public:
    static constexpr int commentCueTypeId = 27;

    CommentCue();

    const juce::String& getComment() const noexcept          { return comment; }

    /** Stores the text and makes it the default name. */
    void setComment (const juce::String& newComment);

    Cue* clone() const override;

    /** The common values, then "Comment". */
    void writeToValueTree (juce::ValueTree&) const override;

    /** Keeps the stored default name. */
    void readFromValueTree (const juce::ValueTree&, bool assignNewUid = false) override;

    void updateDefaultName() override;

private:
    juce::String comment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommentCue)
};
