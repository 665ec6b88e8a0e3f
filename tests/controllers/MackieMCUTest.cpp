// The Mackie Control surface without MIDI ports: its strip controls, the bytes of its greeting, display
// and rings, the timed start-up and value display, and its tree. The same bytes through real JACK ports
// are in MidiControllerJackTest.cpp.

#include "controllers/MidiControllerTestKit.h"

#include "app/DispatchMessages.h"
#include "app/Project.h"
#include "app/ProjectManager.h"
#include "app/SettingsKeys.h"

namespace
{
    using namespace controllertest;
    using juce::MidiMessage;

    // Each kind fills eight places in a row in getControls(), so strip s (0 to 7) of a kind sits
    // at its base plus s: the third encoder is 48 + 2 = 50. The bases hold only while no control
    // has been removed from the list.
    constexpr int faderIndex = 0, recIndex = 8, soloIndex = 16, muteIndex = 24, selectIndex = 32, encSwIndex = 40, encoderIndex = 48;

    const auto& greeting = mackieGreeting;

    // Seven characters, the width of one cell; eight cells make the 56 characters of a line.
    const juce::String emptyCell ("       ");

    /** One line of eight cells as the surface writes them cell by cell: 0 top (faders), 1 bottom. */
    std::vector<Bytes> cellLine (int line, const juce::StringArray& cells = {})
    {
        std::vector<Bytes> writes;

        for (int i = 0; i < 8; ++i)
            writes.push_back (lcdWrite (line * 56 + i * 7, cells[i].paddedRight (' ', 7)));

        return writes;
    }

    // Lets a test spell out an expected stream in the order it is sent. The left side is a copy,
    // so a shared list such as emptyNameLines or greeting stays as it was.
    std::vector<Bytes> operator+ (std::vector<Bytes> first, const std::vector<Bytes>& second)
    {
        first.insert (first.end(), second.begin(), second.end());
        return first;
    }

    /** The start-up and the end of a value's display write the encoders' line, then the faders'. */
    const std::vector<Bytes> emptyNameLines = cellLine (1) + cellLine (0);

    // Every test gets a fresh surface and drives it by hand: timerCallback stands for one tick,
    // and takeSent (64) hands over and empties what has gone to output 64. A test must therefore
    // take what its preparation sent before it compares the next step.
    class MackieMCUTest  : public MidiControllerFixture
    {
    protected:
        MidiControl& control (int index)    { return midiControl (surface, index); }

        // The parameter is a copy with a name, so setFeedbackValue gets a variable even when a
        // test passes a literal.
        void feedback (int index, float value)  { control (index).setFeedbackValue (value); }

        /** An output set and its start-up over: the display shows the names. */
        void greetAndStartUp()
        {
            surface.setMidiOutput (64);
            // The names appear on tick 31 of the start-up, so fewer ticks would leave the surface
            // still holding them back.
            runTicks (31);
            takeSent (64);
        }

        /** The ring-off messages of the encoders, by strip (0 to 7). */
        static std::vector<Bytes> ringsOff (std::initializer_list<int> strips)
        {
            std::vector<Bytes> messages;

            // A ring's controller number is 0x30 plus the strip, while the encoder's own message
            // uses 0x10 plus the strip. The messages keep the order of the list, which the
            // comparisons check too.
            for (auto strip : strips)
                messages.push_back ({ 0xb0, 0x30 + strip, 0 });

            return messages;
        }

        /** Runs ticks and returns, per tick from 1, what each sent; drops what was sent before. */
        std::vector<std::vector<Bytes>> runTicks (int count)
        {
            // Without this, messages from before the call would be counted as the first tick's.
            takeSent (64);
            // Starts with one empty entry for tick 0, so that perTick[11] is what the eleventh
            // tick sent.
            std::vector<std::vector<Bytes>> perTick (1);

            for (int i = 0; i < count; ++i)
            {
                surface.timerCallback();
                perTick.push_back (takeSent (64));
            }

            return perTick;
        }

        // Only a reference: the tests that remove the surface or clear the manager do not touch
        // it, or the helpers built on it, afterwards.
        MackieMCU& surface { addMidiController<MackieMCU>() };
    };

    //==============================================================================
    TEST_F (MackieMCUTest, AFreshSurfaceHasItsFiftySixStripControlsInOrder)
    {
        struct Kind { int first; const char* name; int style; const char* tag; bool toggle; bool expCurve; int relativeMode; };

        // Only the faders have the curve, only the buttons toggle and only the encoders have a
        // relative input mode. The rows follow the order of the index constants.
        const Kind kinds[] = {
            { faderIndex,   "Fader ",      VmControl::fader,  "Fader",   false, true,  0 },
            { recIndex,     "Rec Enable ", VmControl::button, "Rec",     true,  false, 0 },
            { soloIndex,    "Solo ",       VmControl::button, "Solo",    true,  false, 0 },
            { muteIndex,    "Mute ",       VmControl::button, "Mute",    true,  false, 0 },
            { selectIndex,  "Select ",     VmControl::button, "Select",  true,  false, 0 },
            { encSwIndex,   "Enc-Sw ",     VmControl::button, "EncSw",   true,  false, 0 },
            { encoderIndex, "Encoder ",    VmControl::knob,   "Encoder", false, false, 3 },
        };

        ASSERT_EQ (surface.getControls().size(), 56);
        EXPECT_EQ (surface.getTypeName(), "MackieMCU");
        EXPECT_EQ (surface.getShortTypeName(), "MIDI");
        EXPECT_EQ (surface.getMidiControllerType(), 1);

        for (const auto& kind : kinds)
        {
            for (int n = 1; n <= 8; ++n)
            {
                // Names count from 1 and places from 0: "Solo 3" is at 16 + 3 - 1 = 18.
                const auto index = kind.first + n - 1;
                auto& c = control (index);
                const auto& t = c.getTransform();
                EXPECT_EQ (c.name, kind.name + juce::String (n));
                EXPECT_EQ (c.controlStyle, kind.style) << index;
                EXPECT_EQ (c.tag, kind.tag) << index;
                // Ids follow the surface's own uid, from uid + 1 for the first fader to uid + 56
                // for the last encoder. The restore test expects the same ids again.
                EXPECT_EQ (c.getId(), surface.getUid() + (juce::uint32) index + 1) << index;
                EXPECT_FALSE (c.learning) << index;
                EXPECT_EQ (t.Toggle, kind.toggle) << index;
                EXPECT_EQ (t.expCurve, kind.expCurve) << index;
                EXPECT_EQ (t.relativeInputMode, kind.relativeMode) << index;
                EXPECT_FALSE (t.Reverse || t.Relative) << index;
            }
        }

        // Each fader has a pitch wheel channel to itself, 0xe0 to 0xe7. Buttons and encoders share
        // channel 1 and differ in their first data byte: Rec starts at 0x00, Mute at 0x10, Enc-Sw
        // at 0x20 and the encoders at controller 0x10.
        EXPECT_EQ (bytesOf (control (faderIndex + 7).getLearnedMessage()), (Bytes { 0xe7, 0, 0 }));
        EXPECT_EQ (bytesOf (control (recIndex).getLearnedMessage()), (Bytes { 0x90, 0x00, 0 }));
        EXPECT_EQ (bytesOf (control (muteIndex).getLearnedMessage()), (Bytes { 0x90, 0x10, 0 }));
        EXPECT_EQ (bytesOf (control (encSwIndex + 7).getLearnedMessage()), (Bytes { 0x90, 0x27, 0 }));
        EXPECT_EQ (bytesOf (control (encoderIndex + 2).getLearnedMessage()), (Bytes { 0xb0, 0x12, 0 }));
    }

    TEST_F (MackieMCUTest, TheSurfacesOwnMessagesReachItsControls)
    {
        struct Case { int index; MidiMessage incoming; float expected; };

        // The pitch wheel's low seven bits come first: 0x00 and 0x40 give 64 * 128 = 8192 of
        // 16383, about 0.5, which the fader's curve squares to about 0.25. The encoder's 0x01 is
        // one step up from zero, which is 1/127.
        const Case cases[] = {
            { faderIndex + 1,  MidiMessage (0xe1, 0x00, 0x40), std::pow (8192.0f / 16383.0f, 2.0f) },
            { soloIndex + 2,   MidiMessage (0x90, 0x0a, 0x7f), 1.0f },
            { soloIndex + 2,   MidiMessage (0x90, 0x0a, 0x00), 0.0f },
            { encoderIndex,    MidiMessage (0xb0, 0x10, 0x01), 1.0f / 127.0f },
        };

        for (const auto& c : cases)
        {
            // A new recorder for each case, so that the count of one covers this message alone.
            ValueRecorder recorder;
            control (c.index).addControlListener (&recorder);
            receive (surface, c.incoming);
            EXPECT_EQ (recorder.values.size(), 1u) << c.index;
            // The check for empty keeps a silent control from reading beyond the vector; -1 equals
            // none of the expected values, so the case still fails.
            EXPECT_FLOAT_EQ (recorder.values.empty() ? -1.0f : recorder.values[0], c.expected) << c.index;
            // The control outlives the recorder, so it must let go of it before the recorder goes
            // out of scope.
            control (c.index).removeControlListener (&recorder);
        }
    }

    //==============================================================================
    TEST_F (MackieMCUTest, SettingTheOutputGreetsThenShowsNameAndVersionThenTheParameterNames)
    {
        surface.setMidiOutput (64);
        EXPECT_EQ (takeSent (64), greeting);

        // A value during the start-up shows but leaves the sequence alone.
        surface.controlValueTextChanged (control (faderIndex), "1");
        EXPECT_EQ (takeSent (64), (std::vector<Bytes> { lcdWrite (0, "1      ") }));

        const auto ticks = runTicks (40);

        // Ticks 11 and 31 are the only ones that may write. Comparing all forty also catches a
        // message sent too early, too late or twice.
        for (int tick = 1; tick <= 40; ++tick)
        {
            std::vector<Bytes> expected;

            if (tick == 11)
                expected = { lcdWrite (56, juce::String ("Velmora").paddedRight (' ', 56)),
                             lcdWrite (0, SettingsKeys::applicationVersionText.paddedRight (' ', 56)) };
            else if (tick == 31)
                expected = emptyNameLines;

            EXPECT_EQ (ticks[(size_t) tick], expected) << "tick " << tick;
        }

        ASSERT_EQ (ticks[11].size(), 2u);
        // Five bytes up to the command, the command and its offset, 56 characters and the closing
        // F7: 64 bytes, so the one message fills the line exactly.
        EXPECT_EQ (ticks[11][0].size(), 5u + 2u + 56u + 1u);

        // Setting it again restarts the sequence.
        surface.setMidiOutput (64);
        EXPECT_EQ (takeSent (64), greeting);
        // The two writes come again on the eleventh tick, so the count has gone back to the
        // beginning and did not carry on from the forty ticks above.
        EXPECT_EQ (runTicks (11)[11].size(), 2u);
    }

    TEST_F (MackieMCUTest, AValueTextReplacesTheNameUntilFortyOneTicksAfterTheLastValue)
    {
        surface.setMidiOutput (64);
        // Past tick 31, so the start-up is over and the value's own time is what ends its display.
        runTicks (35);

        surface.controlValueTextChanged (control (faderIndex), "-12.5 dB");
        // Spaces are taken out and the text is cut to six characters, which leaves the seventh as
        // a gap to the next cell: "-12.5 dB" becomes "-12.5dB", then "-12.5d" and a blank.
        EXPECT_EQ (takeSent (64), (std::vector<Bytes> { lcdWrite (0, "-12.5d ") }));

        // Both values share one countdown, which the second starts afresh. Had the fader's text
        // kept its own time, it would have given way 21 ticks after the encoder's value; instead
        // both lines return together on tick 41.
        runTicks (20);
        surface.controlValueTextChanged (control (encoderIndex + 2), "  12 %");
        EXPECT_EQ (takeSent (64), (std::vector<Bytes> { lcdWrite (56 + 14, "12%    ") }));

        // A control on no display line shows nothing.
        surface.controlValueTextChanged (control (muteIndex), "On");
        EXPECT_TRUE (takeSent (64).empty());

        const auto ticks = runTicks (42);

        for (int tick = 1; tick <= 42; ++tick)
            EXPECT_EQ (ticks[(size_t) tick], tick == 41 ? emptyNameLines : std::vector<Bytes>()) << "tick " << tick;
    }

    // Each character is one byte; one beyond 7 bits would be a status byte, which ends the system
    // exclusive, and becomes "?". Control characters are 7-bit and go as they are.
    TEST_F (MackieMCUTest, DisplayTextIsSentAsSevenBitCharactersOneByteEach)
    {
        surface.setMidiOutput (64);
        takeSent (64);

        // Nine characters lose their space, the two beyond 7 bits become one "?" each although
        // they take two bytes in UTF-8, and the cut to six drops the "z".
        surface.controlValueTextChanged (control (faderIndex + 3), juce::CharPointer_UTF8 ("G\xc3\xa4in \xc2\xb5\x09z"));
        // A whole line is not squeezed like a cell: it keeps its space and is only padded to 56.
        // The arrow is three bytes in UTF-8 but one character, so one "?".
        surface.writeLcdLine (juce::CharPointer_UTF8 ("\xe2\x86\x92 Velmora\x01\x1f\x7f"), 1);

        const auto sent = takeSent (64);
        ASSERT_EQ (sent.size(), 2u);
        EXPECT_EQ (sent[0], lcdWrite (21, "G?in?\x09 "));
        EXPECT_EQ (sent[1], lcdWrite (56, juce::String ("? Velmora\x01\x1f\x7f").paddedRight (' ', 56)));

        for (const auto& message : sent)
            for (size_t i = 1; i + 1 < message.size(); ++i)
                EXPECT_LT (message[i], 0x80) << i;
    }

    //==============================================================================
    TEST_F (MackieMCUTest, EncoderFeedbackLightsItsRingAfterItsOwnMessage)
    {
        surface.setMidiOutput (64);
        takeSent (64);

        struct Case { int index; float value; std::vector<Bytes> expected; };

        // The encoder's value is rounded to 7 bits, 0.5 * 127 = 63.5 giving 0x40, while the ring
        // fits value * 11 cut down: 5.5 gives 5, 10.89 gives 10, and only the full value reaches
        // 11. Faders and buttons send their own message and nothing more.
        const Case cases[] = {
            { encoderIndex + 1, 0.5f,  { { 0xb0, 0x11, 0x40 }, { 0xb0, 0x31, 5 } } },
            { encoderIndex + 1, 1.0f,  { { 0xb0, 0x11, 0x7f }, { 0xb0, 0x31, 11 } } },
            { encoderIndex + 1, 0.0f,  { { 0xb0, 0x11, 0x00 }, { 0xb0, 0x31, 0 } } },
            { encoderIndex + 7, 0.99f, { { 0xb0, 0x17, 0x7e }, { 0xb0, 0x37, 10 } } },
            { faderIndex,       1.0f,  { { 0xe0, 0x7f, 0x7f } } },
            { muteIndex,        1.0f,  { { 0x90, 0x10, 0x7f } } },
            { muteIndex,        0.0f,  { { 0x90, 0x10, 0x00 } } },
        };

        for (const auto& c : cases)
        {
            feedback (c.index, c.value);
            EXPECT_EQ (takeSent (64), c.expected) << c.index << " " << c.value;
        }
    }

    // A link made to one of its controls is shown once: its value and ring, then the rings of the free
    // encoders go dark and both name lines are written. The value's text gave way to the names at once,
    // so nothing is written again when its time is up.
    TEST_F (MackieMCUTest, AssignmentsAndMapsPutParameterNamesOnTheDisplayOnce)
    {
        auto& processor = addProcessor (701);
        // Set before the link is made, so that the link has a full value to show: 0x7f, ring 11
        // and "P5=1.0".
        processor.values[5] = 1.0f;
        greetAndStartUp();

        activeMap().addAssignment (&control (encoderIndex + 2), processor.getControllableId(), 5);

        // Ring 2 is missing from the dark ones because its encoder is now linked. The faders' line
        // comes first here, the other way round from the end of the start-up.
        EXPECT_EQ (takeSent (64), (std::vector<Bytes> { { 0xb0, 0x12, 0x7f }, { 0xb0, 0x32, 11 }, lcdWrite (56 + 14, "P5=1.0 ") })
                                    + ringsOff ({ 0, 1, 3, 4, 5, 6, 7 })
                                    + cellLine (0) + cellLine (1, { "", "", "Knob5" }));

        // 45 ticks go beyond the 41 after which a value's text would end.
        for (const auto& tick : runTicks (45))
            EXPECT_TRUE (tick.empty()) << "the names are shown already";

        activeMap().addAssignment (&control (faderIndex), processor.getControllableId(), 6);
        // Both lines are written whole for any new link, so "Knob5" goes out again although only
        // the fader changed. The fader has no ring, so the same seven go dark.
        EXPECT_EQ (takeSent (64), (std::vector<Bytes> { { 0xe0, 0, 0 }, lcdWrite (0, "P6=0.0 ") })
                                    + ringsOff ({ 0, 1, 3, 4, 5, 6, 7 })
                                    + cellLine (0, { "Knob6" }) + cellLine (1, { "", "", "Knob5" }));

        // Another map: its encoders all go dark and no names show; the first one again: its values,
        // the free rings dark and its names, the faders' cells first.
        auto* first = manager().getActiveMap();
        // The first map is remembered above because the new one takes its place as the active map
        // here.
        manager().setActiveMap (manager().addMap());
        EXPECT_EQ (takeSent (64), ringsOff ({ 0, 1, 2, 3, 4, 5, 6, 7 }) + cellLine (0) + cellLine (1));

        manager().setActiveMap (first);
        EXPECT_EQ (takeSent (64), (std::vector<Bytes> { { 0xb0, 0x12, 0x7f }, { 0xb0, 0x32, 11 }, lcdWrite (56 + 14, "P5=1.0 "),
                                                        { 0xe0, 0, 0 }, lcdWrite (0, "P6=0.0 ") })
                                    + ringsOff ({ 0, 1, 3, 4, 5, 6, 7 })
                                    + cellLine (0, { "Knob6" }) + cellLine (1, { "", "", "Knob5" }));

        deleteProcessor (processor);
    }

    // During the start-up the names wait for its end, which shows them after the product's name.
    TEST_F (MackieMCUTest, ALinkMadeDuringTheStartUpShowsItsNameWhenTheStartUpEnds)
    {
        auto& processor = addProcessor (703);
        surface.setMidiOutput (64);
        takeSent (64);

        activeMap().addAssignment (&control (encoderIndex + 2), processor.getControllableId(), 5);
        // The value and its text are shown at once; only the two name lines are missing, compared
        // with a link made after the start-up.
        EXPECT_EQ (takeSent (64), (std::vector<Bytes> { { 0xb0, 0x12, 0 }, { 0xb0, 0x32, 0 }, lcdWrite (56 + 14, "P5=0.0 ") })
                                    + ringsOff ({ 0, 1, 3, 4, 5, 6, 7 }));

        // Sixty ticks also cover the end of the value's time. The names written on tick 31 have
        // already replaced its text, so nothing follows.
        const auto ticks = runTicks (60);

        for (int tick = 1; tick <= 60; ++tick)
            if (tick != 11)
                EXPECT_EQ (ticks[(size_t) tick], tick == 31 ? cellLine (1, { "", "", "Knob5" }) + cellLine (0) : std::vector<Bytes>())
                    << "tick " << tick;

        deleteProcessor (processor);
    }

    //==============================================================================
    TEST_F (MackieMCUTest, DeletingTheSurfaceClearsTheDisplayAndSaysGoodbye)
    {
        surface.setMidiOutput (64);
        takeSent (64);

        manager().removeController (&surface);

        std::vector<Bytes> expected;

        // The goodbye clears strip by strip, the fader's cell and then the encoder's below it, at
        // offsets 0, 56, 7, 63 and so on. cellLine writes a whole line at a time, so it cannot
        // describe this order.
        for (int i = 0; i < 8; ++i)
        {
            expected.push_back (lcdWrite (i * 7, emptyCell));
            expected.push_back (lcdWrite (56 + i * 7, emptyCell));
        }

        // Comes last, or clearing the first cell would wipe it out.
        expected.push_back (lcdWrite (0, "Seeyou "));
        EXPECT_EQ (takeSent (64), expected);
    }

    TEST_F (MackieMCUTest, ARestoredSurfaceSortsItsControlsIntoStripsByTag)
    {
        surface.name = "Desk";
        surface.setMidiOutput (64);
        auto* own = surface.addControl (VmControl::knob);
        // The tag alone makes this a ninth encoder, at place 56 behind the 56 strip controls; the
        // one tagged "mine" follows at 57.
        own->tag = "Encoder";
        surface.addControl (VmControl::knob)->tag = "mine";

        juce::ValueTree tree ("VMController");
        surface.writeToTree (tree);
        EXPECT_EQ ((int) tree.getProperty ("MidiControllerType"), 1);

        // Drops the first surface's messages, so that the greeting below can only come from the
        // restored one, which takes its output from the tree.
        takeSent (64);
        auto* restored = dynamic_cast<MackieMCU*> (manager().createControllerFromTree (tree, false));
        ASSERT_NE (restored, nullptr);
        // Keeps the real timer from adding start-up messages between the steps.
        restored->stopTimer();

        EXPECT_EQ (takeSent (64), greeting);
        ASSERT_EQ (restored->getControls().size(), 58);
        EXPECT_EQ (restored->getUid(), surface.getUid());

        // The stored ids must survive in the same order, not merely in the same number.
        for (int i = 0; i < 56; ++i)
            EXPECT_EQ (restored->getControls()[i]->getId(), surface.getUid() + (juce::uint32) i + 1) << i;

        // The restored strips drive rings; a ninth "Encoder" has no strip, so no ring.
        auto value = 1.0f;
        midiControl (*restored, encoderIndex + 7).setFeedbackValue (value);
        EXPECT_EQ (takeSent (64), (std::vector<Bytes> { { 0xb0, 0x17, 0x7f }, { 0xb0, 0x37, 11 } }));

        // Neither learned anything: each sends the empty message F0 F7 as its feedback.
        const std::vector<Bytes> empty { { 0xf0, 0xf7 } };
        midiControl (*restored, 56).setFeedbackValue (value);
        EXPECT_EQ (takeSent (64), empty) << "a control beyond the eight strips lights no ring";

        midiControl (*restored, 57).setFeedbackValue (value);
        EXPECT_EQ (takeSent (64), empty);

        // The fifth fader's cell starts at 4 * 7 = 28, so the faders too were sorted back into
        // their strips.
        restored->controlValueTextChanged (*restored->getControls()[faderIndex + 4], "x");
        EXPECT_EQ (takeSent (64), (std::vector<Bytes> { lcdWrite (28, "x      ") }));
    }

    // A project or controller file may hold more strip controls than the surface has strips: every byte
    // sent stays a data byte, and the extra controls take no cell and no ring.
    TEST_F (MackieMCUTest, AStoredSurfaceWithMoreStripControlsThanStripsSendsOnlyItsEightStrips)
    {
        // With the surface's own eight this makes 20 faders. Without a limit the last one's cell
        // would start at 19 * 7 = 133, which no longer fits in 7 bits.
        for (int i = 0; i < 12; ++i)
            surface.addControl (VmControl::fader)->tag = "Fader";

        // Makes 90 encoders. Without a limit the ring of the 81st would be controller 0x30 + 80 =
        // 128, which is already a status byte.
        for (int i = 0; i < 82; ++i)
            surface.addControl (VmControl::knob)->tag = "Encoder";

        juce::ValueTree tree ("VMController");
        surface.writeToTree (tree);
        auto* restored = dynamic_cast<MackieMCU*> (manager().createControllerFromTree (tree, false));
        ASSERT_NE (restored, nullptr);
        restored->stopTimer();
        // This test's tree was written before any output was set, so the restored surface is given
        // one here.
        restored->setMidiOutput (64);
        takeSent (64);

        // These two calls write both name lines and the rings from the full list of controls, the
        // extra ones included.
        restored->updateFaderLine();
        restored->controllerMapChanged (nullptr);
        const auto& controls = restored->getControls();

        // Only the controls beyond the first 56 are used, so an "x" on the display can come from
        // nowhere else.
        for (int i = 56; i < controls.size(); ++i)
        {
            restored->controlValueTextChanged (*controls[i], "x");
            restored->controlAssignmentChanged (*controls[i]);
            auto value = 1.0f;
            midiControl (*restored, i).setFeedbackValue (value);
        }

        const auto sent = takeSent (64);
        // With nothing sent, the loop and the count below would pass without checking anything.
        ASSERT_FALSE (sent.empty());

        for (const auto& message : sent)
        {
            ASSERT_FALSE (message.empty());
            const bool sysex = message.front() == 0xf0;

            // The last byte is left out only for system exclusive, where it is F7. The message is
            // known not to be empty, so the subtraction cannot wrap.
            for (size_t i = 1; i < message.size() - (sysex ? 1 : 0); ++i)
                EXPECT_LT (message[i], 0x80) << "byte " << i << " of a message of " << message.size();

            // Byte 5 holds the command, 0x12 for a display write, and byte 6 the offset. An offset
            // from 112 to 127 would pass the 7-bit check, so it needs this one.
            if (sysex && message.size() > 6 && message[5] == 0x12)
                EXPECT_LT (message[6], 2 * 56) << "a display offset beyond the two lines";
        }

        const auto showsX = [] (const Bytes& m) { return m.front() == 0xf0 && std::count (m.begin(), m.end(), (int) 'x') > 0; };
        EXPECT_EQ (std::count_if (sent.begin(), sent.end(), showsX), 0) << "the extra controls' values take no cell";
    }

    // A load greets the surface, shows each link's value once the project is in (not for each step of
    // the load), darkens the free rings and shows the names once, at the end of the start-up.
    TEST_F (MackieMCUTest, AProjectBringsTheSurfaceBackWithItsAssignmentsAndNamesOnce)
    {
        auto& processor = addProcessor (702);
        processor.values[5] = 0.5f;
        surface.setMidiOutput (64);
        activeMap().addAssignment (&control (encoderIndex + 2), processor.getControllableId(), 5);
        activeMap().addAssignment (&control (faderIndex), processor.getControllableId(), 6);

        auto& project = getDataModule().getProjectManager().getProject();
        juce::ValueTree root ("VelmoraProject");
        project.writeToValueTree (root);

        // The tree already holds the surface and its links, so the load has to build them from
        // nothing. The messages sent while clearing are dropped before the load.
        manager().clear();
        takeSent (64);
        project.readFromValueTree (root, true);

        ASSERT_EQ (manager().getControllers().size(), 1);
        auto* restored = dynamic_cast<MackieMCU*> (manager().getControllers()[0]);
        ASSERT_NE (restored, nullptr);
        restored->stopTimer();
        // What the load left for the message thread has to run before the links' values are
        // compared.
        ASSERT_TRUE (velmora::test::deliverPendingMessages());

        // A link attached twice in the course of the load would show here as two listeners.
        EXPECT_EQ (restored->getControls()[encoderIndex + 2]->getNumControlListeners(), 1);
        EXPECT_EQ (restored->getControls()[faderIndex]->getNumControlListeners(), 1);

        const std::vector<Bytes> values { { 0xb0, 0x12, 0x40 }, { 0xb0, 0x32, 5 }, lcdWrite (56 + 14, "P5=0.5 "),
                                          { 0xe0, 0, 0 }, lcdWrite (0, "P6=0.0 ") };
        // No name lines yet: the load has started the start-up, which holds them until tick 31.
        EXPECT_EQ (takeSent (64), greeting + values + ringsOff ({ 0, 1, 3, 4, 5, 6, 7 }));

        // runTicks would drive the fixture's own surface, which was cleared away above, so the
        // loop is repeated here for the restored one.
        std::vector<std::vector<Bytes>> ticks (1);

        for (int i = 0; i < 60; ++i)
        {
            restored->timerCallback();
            ticks.push_back (takeSent (64));
        }

        for (int tick = 1; tick <= 60; ++tick)
        {
            SCOPED_TRACE ("tick " + std::to_string (tick));

            if (tick == 11)
                EXPECT_EQ (ticks[(size_t) tick].size(), 2u) << "the product's name and version";
            else
                EXPECT_EQ (ticks[(size_t) tick], tick == 31 ? cellLine (1, { "", "", "Knob5" }) + cellLine (0, { "Knob6" }) : std::vector<Bytes>());
        }

        deleteProcessor (processor);
    }

    TEST_F (MackieMCUTest, AStripControlDeletedByTheUserLeavesItsCellAndRingAlone)
    {
        greetAndStartUp();

        surface.removeControl (surface.getControls()[faderIndex]);
        // Removing the fader moved every later control down by one, so the first encoder is now at
        // 47. Removing it before the fader would need place 48.
        surface.removeControl (surface.getControls()[encoderIndex - 1]);    // the first encoder, one place down

        surface.updateFaderLine();
        const auto sent = takeSent (64);
        ASSERT_EQ (sent.size(), 7u);
        // The second fader still writes at offset 7: the strips keep their numbers and do not
        // close the gap.
        EXPECT_EQ (sent[0], lcdWrite (7, emptyCell));

        surface.controllerMapChanged (nullptr);
        // Ring 0 is left out and the faders' line again has seven cells, while the encoders' line
        // comes with all eight.
        EXPECT_EQ (takeSent (64), ringsOff ({ 1, 2, 3, 4, 5, 6, 7 }) + sent + cellLine (1));
    }
}
