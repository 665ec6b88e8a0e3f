/*
 * Shows and changes a cue's timecode trigger beside the timecode now being received. A trigger
 * time comes either from the text field, through parseTimecodeText, or from the first frame to
 * arrive while learning is set; both end in storePosition, which writes it to the cue and re-reads
 * the controls. The object listens to the shared reader from its constructor to its destructor, so
 * the reader has to outlive it.
 */
#include "ui/cues/CueTcTriggerEditor.h"
#include "app/DataModule.h"
#include "cues/CueTCTrigger.h"
#include "engine/AudioCore.h"
#include "ui/cues/CueEditorContentBase.h"

namespace
{
    // Goes through the reader's own formatter, so that the trigger time looks the same as the
    // current time in the status line.
    juce::String positionText (int hours, int minutes, int seconds, int frames)
    {
        LTCreader::Timecode timecode;
        timecode.hours = hours;
        timecode.minutes = minutes;
        timecode.seconds = seconds;
        timecode.frames = frames;
        return LTCreader::timecodeToString (timecode);
    }
}

CueTcTriggerEditor::CueTcTriggerEditor (Cue* c, DataModule& dataModule)
    : cue (c), reader (dataModule.getAudioCore().getLtcReader())
{
    // Texts only: the section's children carry no component names.
    enableToggle.setButtonText ("Trigger by LTC Timecode");
    learnButton.setButtonText ("Learn");
    learnButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff99eb3f));

    // A time is typed over whole: the field selects its text when it gains the focus, by a click too.
    timeField.setSelectAllWhenFocused (true);

    for (juce::Button* button : { (juce::Button*) &enableToggle, (juce::Button*) &learnButton })
        button->addListener (this);

    timeField.addListener (this);

    for (juce::Component* child : { (juce::Component*) &enableToggle, (juce::Component*) &timeField, (juce::Component*) &timeLabel,
                                    (juce::Component*) &statusLabel, (juce::Component*) &learnButton })
        addAndMakeVisible (child);

    // Registered only once the controls are set up, since timecodeReceived writes to them.
    reader.addListener (this);
    updateFromCue();
}

CueTcTriggerEditor::~CueTcTriggerEditor()
{
    reader.removeListener (this);
}

void CueTcTriggerEditor::updateFromCue()
{
    auto* c = cue.get();

    if (c == nullptr)
        return;

    auto& trigger = c->getTimecodeTrigger();
    enableToggle.setToggleState (trigger.isActive(), juce::dontSendNotification);
    timeField.setText (positionText (trigger.getHours(), trigger.getMinutes(), trigger.getSeconds(), trigger.getFrames()), false);
}

void CueTcTriggerEditor::resized()
{
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;

    auto add = [&column] (juce::Component& child, float topMargin)
    {
        column.items.add (juce::FlexItem (child).withFlex (0.5f, 1.0f, 0.0f).withMaxHeight (25.0f).withMargin ({ topMargin, 0, 0, 0 }));
    };

    add (enableToggle, 0);
    add (statusLabel, 0);
    add (timeLabel, 8);
    add (timeField, 0);
    add (learnButton, 16);
    // This narrows the item added last, so it has to follow the learn button's add directly.
    column.items.getReference (column.items.size() - 1).maxWidth = 96.0f;
    column.performLayout (getLocalBounds());
}

//==============================================================================
void CueTcTriggerEditor::buttonClicked (juce::Button* button)
{
    if (cue == nullptr)
        return;

    if (button == &enableToggle)
    {
        CueEditorContentBase::writeCue<Cue> (cue, [] (Cue& c) { c.getTimecodeTrigger().setActive (! c.getTimecodeTrigger().isActive()); });
        updateFromCue();
    }
    else if (button == &learnButton)
    {
        // A click only arms learning, and a second click before a frame arrives cancels it; the
        // cue is not written until timecodeReceived.
        learning = ! learning;
        learnButton.setToggleState (learning, juce::dontSendNotification);
    }
}

void CueTcTriggerEditor::textEditorReturnKeyPressed (juce::TextEditor&)
{
    if (cue == nullptr)
        return;

    // Text that cannot be read as a time is not ignored: it comes back as 00:00:00:00 and is
    // stored as that.
    storePosition (parseTimecodeText (timeField.getText()));
}

void CueTcTriggerEditor::textEditorFocusLost (juce::TextEditor& field)
{
    textEditorReturnKeyPressed (field);
}

void CueTcTriggerEditor::timecodeReceived (const LTCreader::Timecode& timecode)
{
    // Done before the checks below, so the status follows the reader with or without a cue.
    statusLabel.setText ("Current: " + LTCreader::timecodeToString (timecode), juce::dontSendNotification);

    if (! learning || cue == nullptr)
        return;

    // Cleared before storing, so that one click on Learn takes a single frame and the next ones
    // leave the trigger alone.
    learning = false;
    learnButton.setToggleState (false, juce::dontSendNotification);
    storePosition ({ timecode.hours.load(), timecode.minutes.load(), timecode.seconds.load(), timecode.frames.load() });
}

void CueTcTriggerEditor::storePosition (const Position& position)
{
    CueEditorContentBase::writeCue<Cue> (cue, [&position] (Cue& c)
    {
        auto& trigger = c.getTimecodeTrigger();
        trigger.setPosition (position.hours, position.minutes, position.seconds, position.frames);
        // Typed or learned, a stored position also sets the trigger's frame rate to 30.
        trigger.setFrameRate (30);
    });

    updateFromCue();
}

//==============================================================================
CueTcTriggerEditor::Position CueTcTriggerEditor::parseTimecodeText (const juce::String& text)
{
    // All fields start at zero, which is the answer for each early return that sets none of them.
    Position position;

    // Empty text passes this test and leaves as zero further down, since its value is 0.
    if (! text.containsOnly ("1234567890: "))
        return position;

    if (text.containsChar (':'))
    {
        const auto tokens = juce::StringArray::fromTokens (text, ":", {});
        // Filled from the right, so that short input means the small units: "5:12" gives 5 seconds
        // and 12 frames, "1:02:03" gives 1 minute, 2 seconds and 3 frames. Of more than four
        // fields the leftmost are dropped.
        int* const fromTheRight[] = { &position.frames, &position.seconds, &position.minutes, &position.hours };

        for (int i = 0; i < 4 && i < tokens.size(); ++i)
            *fromTheRight[i] = tokens[tokens.size() - 1 - i].getIntValue();

        return position;
    }

    const auto value = text.getIntValue();

    if (value == 0)
        return position;

    // Judged by value and not by length: "00000012" is taken here as 12 frames, just what its
    // eight digits would give below.
    if (value < 31)
    {
        position.frames = value;
        return position;
    }

    // "HHMMSSFF", or "HMMSSFF" with a one-digit hour.
    const auto length = text.length();

    // Other lengths are ambiguous and give zero, "45" or "1234" for example.
    if (length != 8 && length != 7)
        return position;

    // The last six characters are three pairs, and the hour is what stands before them. "1020304"
    // has one hour digit and gives 01:02:03:04, as does "01020304" with two.
    const auto hourDigits = length - 6;
    auto pair = [&text, hourDigits] (int index) { return text.substring (hourDigits + 2 * index, hourDigits + 2 * index + 2).getIntValue(); };

    position.hours = text.substring (0, hourDigits).getIntValue();
    position.minutes = pair (0);
    position.seconds = pair (1);
    position.frames = pair (2);
    return position;
}
