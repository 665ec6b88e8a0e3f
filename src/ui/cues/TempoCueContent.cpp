/*
 * Shows a tempo cue's tempo, time signature and fade time in text fields and stores what is typed
 * into them. refreshFromCue carries values from the cue to the fields, textEditorReturnKeyPressed
 * carries one field back. Tempo and signature share a single setter, so a change to one of them
 * must pass the others along unchanged.
 */
#include "ui/cues/TempoCueContent.h"

#include "cues/FormatCueTime.h"
#include "cues/TempoChangeCue.h"

#include <cmath>

TempoCueContent::TempoCueContent (Cue* c, DataModule& dm)
    : CueEditorContentBase (c, dm)
{
    auto setUpField = [this] (juce::TextEditor& field, const juce::String& name, const juce::String& text,
                              juce::Rectangle<int> bounds)
    {
        field.setName (name);
        styleTextField (field);
        // Here and in the refresh, false suppresses the change message, so filling a field is not
        // reported as typing.
        field.setText (text, false);
        field.setBounds (bounds);
    };

    auto setUpLabel = [] (juce::Label& label, const juce::String& name, const juce::String& text,
                          juce::Rectangle<int> bounds, float fontHeight)
    {
        label.setName (name);
        label.setText (text, juce::dontSendNotification);
        styleLabel (label, fontHeight);
        label.setBounds (bounds);
    };

    // Captions sit 24 above their fields, hence y = -3 for the row at 21 and 45 for the row at 69.
    // The texts given here are placeholders that the refresh replaces when the cue is a tempo cue.
    setUpField (editFadeTime, "editFadeTime", {}, { 11, 69, 115, 24 });
    setUpLabel (labelFadeTime, "labelFadeTime", "Fade Time:", { 3, 45, 150, 24 }, 15.0f);
    setUpField (editTempo, "editTempo", "120.0", { 11, 21, 115, 24 });
    setUpLabel (labelTempo, "labelTempo", "New Tempo:", { 3, -3, 150, 24 }, 15.0f);
    setUpField (editTimeSignUpper, "editTimeSignUpper", "4", { 141, 21, 53, 24 });
    setUpLabel (labelSignature, "labelTempo", "Signature:", { 133, -3, 150, 24 }, 15.0f);
    setUpField (editTimeSignLower, "editTimeSignLower", "4", { 210, 21, 53, 24 });
    setUpLabel (labelTimesignDevider, "labelTimesignDevider", "/", { 192, 21, 23, 24 }, 20.0f);

    // The cast on the first entry gives the list one element type, as TimecodeEditor is a type of
    // its own.
    for (auto* field : { (juce::TextEditor*) &editFadeTime, &editTempo, &editTimeSignLower, &editTimeSignUpper })
        field->addListener (this);

    for (juce::Component* child : { (juce::Component*) &editFadeTime, (juce::Component*) &labelFadeTime,
                                    (juce::Component*) &editTempo, (juce::Component*) &labelTempo,
                                    (juce::Component*) &editTimeSignUpper, (juce::Component*) &labelSignature,
                                    (juce::Component*) &editTimeSignLower, (juce::Component*) &labelTimesignDevider })
        addAndMakeVisible (child);

    setTestIdsFromNames (*this);
    // The signature's label shares the tempo label's name; its test-id tells the two apart.
    labelSignature.getProperties().set ("test-id", "labelSignature");
    setSize (600, 400);
    refreshFromCue();
}

TempoCueContent::~TempoCueContent() = default;

void TempoCueContent::refreshFromCue()
{
    auto* tempoCue = dynamic_cast<TempoChangeCue*> (cue.get());

    if (tempoCue == nullptr)
        return;

    editFadeTime.setText (formatCueTime (tempoCue->getDuration()), false);
    // Shown with one decimal, so a tempo of 92.46 appears as 92.5.
    editTempo.setText (juce::String (tempoCue->getTempo(), 1), false);
    editTimeSignUpper.setText (juce::String (tempoCue->getTimeSigUpper()), false);
    editTimeSignLower.setText (juce::String (tempoCue->getTimeSigLower()), false);
}

void TempoCueContent::textEditorReturnKeyPressed (juce::TextEditor& field)
{
    auto* tempoCue = dynamic_cast<TempoChangeCue*> (cue.get());

    if (tempoCue == nullptr)
        return;

    // Read before the fields are told apart, because the setter takes all three values: with 6/8
    // stored, typing 3 in the upper field passes the old tempo, 3 and 8.
    const auto tempo = tempoCue->getTempo();
    const auto upper = tempoCue->getTimeSigUpper();
    const auto lower = tempoCue->getTimeSigLower();

    if (&field == &editFadeTime)
    {
        tempoCue->setFadeTime (editFadeTime.getTimeMs());
    }
    else if (&field == &editTempo)
    {
        const auto typed = editTempo.getText().getFloatValue();

        // Text without a number reads as 0 and is refused by the lower limit. The finite check is
        // needed too, since infinity would pass that limit.
        if (std::isfinite (typed) && typed >= 1.0f)
            tempoCue->setTempoAndTimeSignature (typed, upper, lower);
    }
    else if (&field == &editTimeSignUpper || &field == &editTimeSignLower)
    {
        // One branch serves both signature fields, as field is whichever was committed. Text that
        // does not start with a number gives 0 and is refused, as is -3.
        const auto typed = field.getText().getIntValue();

        // The typed number replaces only the half whose field was committed; the other half keeps
        // the cue's stored value, not the text in its field.
        if (typed > 0)
            tempoCue->setTempoAndTimeSignature (tempo, &field == &editTimeSignUpper ? typed : upper,
                                                &field == &editTimeSignLower ? typed : lower);
    }
}
