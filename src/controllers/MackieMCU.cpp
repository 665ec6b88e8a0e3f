#include "controllers/MackieMCU.h"

#include "app/SettingsKeys.h"

const juce::String MackieMCU::typeName ("MackieMCU");
const juce::String MackieMCU::productName ("Velmora");

namespace
{
    constexpr juce::uint8 header[] = { 0xf0, 0x00, 0x00, 0x66, 0x14 };
    constexpr juce::uint8 lcdCommand = 0x12;
    constexpr juce::uint8 sysexEnd = 0xf7;
    constexpr int ringController = 0x30;
    constexpr int ringSteps = 11;

    /** A character beyond 7-bit ASCII would put a status byte inside the system exclusive (the low 8
        bits of its code from 0x80 up), which ends it early: it is sent as "?". Every 7-bit character,
        the control characters too, is sent as it is, one byte each. */
    juce::String toSevenBit (const juce::String& text)
    {
        juce::String result;
        result.preallocateBytes (text.getNumBytesAsUTF8());

        for (auto c : text)
            result << (c < 0x80 ? c : (juce::juce_wchar) '?');

        return result;
    }

    juce::String withoutSpaces (const juce::String& text)
    {
        return text.removeCharacters (" ");
    }
}

MackieMCU::MackieMCU (DataModule* dm)
    : MidiController (dm),
      sysexHeader (header, sizeof (header))
{
    midiControllerType = 1;

    for (int i = 0; i < numStrips; ++i)
        encoderNames.add ({});

    createStripControls();
}

MackieMCU::~MackieMCU()
{
    for (int i = 0; i < numStrips; ++i)
    {
        setLcdCell (i, 0, {});
        setLcdCell (i, 1, {});
    }

    setLcdCell (0, 0, "See you..");
}

//==============================================================================
void MackieMCU::createStripControls()
{
    struct ButtonKind { ControlList* list; const char* name; const char* tag; int firstNote; };

    const ButtonKind buttons[] = {
        { &recButtons,    "Rec Enable ", "Rec",    0 },
        { &soloButtons,   "Solo ",       "Solo",   8 },
        { &muteButtons,   "Mute ",       "Mute",   16 },
        { &selectButtons, "Select ",     "Select", 24 },
        { nullptr,        "Enc-Sw ",     "EncSw",  32 },
    };

    for (int i = 0; i < numStrips; ++i)
        addStripControl (&faders, "Fader " + juce::String (i + 1), VmControl::fader, "Fader", 1 + i,
                         juce::MidiMessage (0xe0 + i, 0, 0));

    for (int kind = 0; kind < (int) std::size (buttons); ++kind)
    {
        const auto& b = buttons[kind];

        for (int i = 0; i < numStrips; ++i)
            addStripControl (b.list, b.name + juce::String (i + 1), VmControl::button, b.tag, 9 + kind * numStrips + i,
                             juce::MidiMessage (0x90, b.firstNote + i, 0));
    }

    for (int i = 0; i < numStrips; ++i)
        addStripControl (&encoders, "Encoder " + juce::String (i + 1), VmControl::knob, "Encoder", 49 + i,
                         juce::MidiMessage (0xb0, 16 + i, 0));
}

void MackieMCU::addStripControl (ControlList* list, const juce::String& name, int style, const juce::String& tag,
                                 int idOffset, const juce::MidiMessage& learned)
{
    auto* control = static_cast<MidiControl*> (addControl (style));
    control->name = name;
    control->tag = tag;
    control->setId (getUid() + (juce::uint32) idOffset);
    control->learnMessage (learned);

    auto& transform = control->getTransform();

    if (style == VmControl::button)
        transform.Toggle = true;

    if (style == VmControl::knob)
    {
        transform.relativeInputMode = relativeMode3;
        transform.Reverse = transform.Toggle = transform.Relative = transform.expCurve = false;
    }

    if (list != nullptr)
        list->add (control);
}

void MackieMCU::clearStripLists()
{
    for (auto* list : { &faders, &recButtons, &soloButtons, &muteButtons, &selectButtons, &encoders })
        list->clear();
}

bool MackieMCU::holds (const ControlList& list, int index, const VmControl& control)
{
    return list[index].get() == &control;
}

//==============================================================================
void MackieMCU::sendSysexBody (const juce::MemoryBlock& body)
{
    juce::MemoryBlock message (sysexHeader);
    message.append (body.getData(), body.getSize());
    sendMidiMessage (juce::MidiMessage (message.getData(), (int) message.getSize()));
}

void MackieMCU::sendSysexText (const juce::String& hexText)
{
    juce::MemoryBlock message;
    message.loadFromHexString ("F0 00 00 66 14 " + hexText);
    sendMidiMessage (juce::MidiMessage (message.getData(), (int) message.getSize()));
}

void MackieMCU::sendLcdText (int offset, const juce::String& text)
{
    juce::MemoryBlock body;
    body.append (&lcdCommand, 1);

    const auto offsetByte = (juce::uint8) offset;
    body.append (&offsetByte, 1);

    const auto ascii = text.toRawUTF8();    // 7-bit by now: one byte per character
    body.append (ascii, text.getNumBytesAsUTF8());
    body.append (&sysexEnd, 1);

    sendSysexBody (body);
}

void MackieMCU::setLcdCell (int strip, int line, const juce::String& text)
{
    if (! juce::isPositiveAndBelow (strip, numStrips) || ! juce::isPositiveAndBelow (line, 2))
    {
        jassertfalse;
        return;
    }

    const auto cell = toSevenBit (withoutSpaces (text)).substring (0, cellLength - 1)
                        .paddedRight (' ', cellLength);

    sendLcdText (line * lineLength + strip * cellLength, cell);
}

void MackieMCU::writeLcdLine (const juce::String& text, int line)
{
    sendLcdText (line * lineLength, toSevenBit (text).paddedRight (' ', lineLength));
}

void MackieMCU::updateFaderLine()
{
    for (int i = 0; i < faders.size(); ++i)
        if (auto* fader = faders[i].get())
            setLcdCell (i, 0, fader->getAssignedParameterName());
}

void MackieMCU::updateEncoderLine()
{
    for (int i = 0; i < numStrips; ++i)
        setLcdCell (i, 1, encoderNames[i]);
}

void MackieMCU::sendRing (int strip, int value)
{
    sendMidiMessage (juce::MidiMessage (0xb0, ringController + strip, value));
}

//==============================================================================
void MackieMCU::setMidiOutput (int id)
{
    MidiController::setMidiOutput (id);
    displayCounter = displayCounterAfterGreeting;

    for (auto* greeting : { "03 00 F7", "08 00 F7", "61 F7", "62 F7" })
        sendSysexText (greeting);
}

void MackieMCU::sendValueToControl (VmControl& control, float& value)
{
    MidiController::sendValueToControl (control, value);

    for (int i = 0; i < encoders.size(); ++i)
        if (holds (encoders, i, control))
            sendRing (i, juce::jlimit (0, ringSteps, (int) (value * (float) ringSteps)));
}

void MackieMCU::timerCallback()
{
    MidiController::timerCallback();

    auto counter = displayCounter;

    // Start-up: the greeting's countdown shows the name, then the parameter names.
    if (counter >= 42)
    {
        if (counter == 80)
        {
            writeLcdLine (productName, 1);
            writeLcdLine (SettingsKeys::applicationVersionText, 0);
        }

        // The names, once; then the display rests.
        if (counter == 60)
        {
            updateEncoderLine();
            updateFaderLine();
            counter = displayCounterAtRest + 1;
        }

        displayCounter = --counter;
    }

    // After a value text: the names come back when the count reaches 40, then it rests.
    if (counter <= 40)
    {
        if (counter == 40)
        {
            updateEncoderLine();
            updateFaderLine();
        }

        displayCounter = counter + 1;
    }
}

//==============================================================================
void MackieMCU::showValueText (ControlList& list, int line, VmControl& control, const juce::String& text)
{
    for (int i = 0; i < list.size(); ++i)
    {
        if (! holds (list, i, control))
            continue;

        setLcdCell (i, line, text);

        // During the start-up the value shows but the sequence goes on.
        if (displayCounter < 50)
            displayCounter = 0;
    }
}

void MackieMCU::controlValueTextChanged (VmControl& control, const juce::String& text)
{
    const auto shown = withoutSpaces (text);
    showValueText (encoders, 1, control, shown);
    showValueText (faders, 0, control, shown);
}

void MackieMCU::controlAssignmentChanged (VmControl& control)
{
    for (int i = 0; i < numStrips; ++i)
        if (holds (encoders, i, control))
            encoderNames.set (i, control.getAssignedParameterName());

    turnOffIdleRings();
    showNames();
}

void MackieMCU::controllerMapChanged (ControllerMap*)
{
    for (int i = 0; i < encoders.size(); ++i)
        if (auto* encoder = encoders[i].get())
            encoderNames.set (i, encoder->getAssignedParameterName());

    // An encoder the new map leaves free would go on showing the old map's value.
    turnOffIdleRings();
    showNames();
}

void MackieMCU::showNames()
{
    // The start-up shows them at its end, after the product's name.
    if (isStartingUp())
        return;

    updateFaderLine();
    updateEncoderLine();

    // A value shown before has given way already: its time-out has no names left to bring back.
    displayCounter = displayCounterAtRest;
}

void MackieMCU::turnOffIdleRings()
{
    for (int i = 0; i < encoders.size(); ++i)
        if (auto* encoder = encoders[i].get(); encoder != nullptr && encoder->getNumControlListeners() == 0)
            sendRing (i, 0);
}

bool MackieMCU::isStartingUp() const noexcept
{
    // Counted down from the greeting; the start-up ends by writing the names itself.
    return displayCounter > displayCounterAtRest;
}

//==============================================================================
void MackieMCU::restoreFromTree (const juce::ValueTree& tree, bool keepNewId)
{
    while (! getControls().isEmpty())
        removeControl (getControls().getLast());

    clearStripLists();

    MidiController::restoreFromTree (tree, keepNewId);

    const std::pair<const char*, ControlList*> listsByTag[] = {
        { "Fader", &faders }, { "Rec", &recButtons }, { "Solo", &soloButtons },
        { "Mute", &muteButtons }, { "Select", &selectButtons }, { "Encoder", &encoders },
    };

    // A stored surface may hold more controls of a kind than it has strips; those take no cell and no
    // ring, whose offsets and numbers would leave the seven-bit range of the messages.
    for (auto* control : getControls())
        for (auto& [tag, list] : listsByTag)
            if (control->tag == tag && list->size() < numStrips)
                list->add (control);
}
