/*
 * Exercises the common processor base through its least concrete subclass: switches, gains, fades,
 * buses, listeners, controller input, states that reach other processors, and renaming. A change
 * is stored, announced to the listeners and, when asked, queued as controller feedback; the tests
 * read the announcements from a shared log and the feedback from takeFeedback(). Controller values
 * enter through setParameterFromController() and end in the same setters. The data module is
 * shared by a whole suite, so processors, chains and controllers added to its managers are taken
 * out again, and listeners are removed before they are destroyed.
 */
#include "processors/TestProcessor.h"

#include "app/ControllerMapIDs.h"
#include "controllers/ControllerTestKit.h"
#include "controllers/ControllerTransformOptions.h"
#include "processors/ProcessorChain.h"
#include "processors/ProcessorManager.h"
#include "app/AlertAnswerer.h"

namespace
{
    using controllertest::placeholderAssignment;
    using processortest::TestProcessor;
    using velmora::test::AlertAnswerer;
    using Feedback = std::vector<std::pair<int, float>>;

    /** Records every callback as "<processor uid>:<callback>". */
    class RecordingListener  : public vmProcessorListener
    {
    public:
        // Several listeners can write to one log, which is what makes the order between them
        // visible; the name is put in front of the uid to tell them apart.
        explicit RecordingListener (juce::StringArray& sharedLog, juce::String listenerName = {})
            : log (sharedLog), name (std::move (listenerName)) {}

        void processorChanged (VmProcessorBase* p) override           { record (p, "changed"); }
        void processorStructureChanged (VmProcessorBase* p, int) override { record (p, "structure"); }
        void processorChannelsChanged (VmProcessorBase* p) override   { record (p, "channels"); }
        void processorNameChanged (VmProcessorBase* p) override       { record (p, "name"); }
        void processingStateChanged (VmProcessorBase* p) override     { record (p, "state"); }
        void processorGainChanged (VmProcessorBase* p) override       { record (p, "gain"); }

    private:
        void record (VmProcessorBase* p, const char* what)
        {
            // A listener named "b" on processor 7 writes "b7:changed"; one without a name writes
            // "7:changed".
            log.add (name + juce::String (p->getUid()) + ":" + what);
        }

        // A reference, so the log has to be declared before the listener and outlive it.
        juce::StringArray& log;
        juce::String name;
    };

    class VmProcessorBaseTest  : public processortest::ProcessorFixture
    {
    protected:
        // The placeholder assignment stands for a controller on this processor; the tests that
        // expect feedback give their processor one. The name is set without notifying, so the log
        // starts empty.
        VmProcessorBaseTest()
        {
            processor.setName ("Reverb", false);
            processor.addAssignment (placeholderAssignment());
            processor.addListener (&listener);
        }

        // Members are destroyed in reverse order, the listener before the processor, so it has to
        // be unregistered here while both still exist.
        ~VmProcessorBaseTest() override
        {
            processor.removeListener (&listener);
        }

        // Fades start only on a prepared processor, so tests that look at them call this first.
        void prepare (int blockSize)    { processor.prepareToPlay (48000.0, blockSize); }

        TestProcessor processor { getDataModule(), 7 };
        juce::StringArray log;
        RecordingListener listener { log };
    };

    //==============================================================================
    TEST_F (VmProcessorBaseTest, StartsWithTheDefaults)
    {
        // A separate processor, since the fixture's own already has a name, a uid and an
        // assignment.
        TestProcessor fresh (getDataModule());

        EXPECT_EQ (fresh.getName(), "");
        EXPECT_EQ (fresh.getChainId(), 0u);
        EXPECT_TRUE (fresh.isProcessingEnabled());
        EXPECT_FALSE (fresh.isBypassed());
        EXPECT_FALSE (fresh.isAudioMuted());
        EXPECT_FALSE (fresh.isMidiMuted());
        EXPECT_FALSE (fresh.isIsolated());
        EXPECT_EQ (fresh.getInputGain(), 1.0f);
        EXPECT_EQ (fresh.getOutputGain(), 1.0f);
        EXPECT_EQ (fresh.getColour(), juce::Colours::transparentBlack);
        EXPECT_EQ (fresh.getMissingPluginFlag(), 0);
        EXPECT_FALSE (fresh.isSelected());
        EXPECT_FALSE (fresh.isListened());
        EXPECT_EQ (fresh.getControllingCue(), nullptr);
        EXPECT_EQ (fresh.getBlockSize(), 0);

        // One stereo input and output bus, carrying no channels until a layout is set.
        ASSERT_EQ (fresh.getBusCount (true), 1);
        ASSERT_EQ (fresh.getBusCount (false), 1);
        EXPECT_EQ (fresh.getBus (true, 0)->getName(), "Input");
        EXPECT_EQ (fresh.getBus (false, 0)->getName(), "Output");
        // The default layout says what the bus would carry, not what it carries now: it is stereo
        // while the channel totals below are still 0.
        EXPECT_EQ (fresh.getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
        EXPECT_EQ (fresh.getTotalNumInputChannels(), 0);
        EXPECT_EQ (fresh.getTotalNumOutputChannels(), 0);
    }

    //==============================================================================
    struct FadeCase
    {
        const char* what;
        // "before" writes the state directly, so it starts no fade and asks for no note-offs; what
        // the test sees afterwards comes from "change" alone.
        std::function<void (TestProcessor&)> before, change;
        // The fading direction is checked only when a fade runs, so its value means nothing in the
        // cases without one.
        bool stateFadeRuns, muteFadeRuns, fadingOut, notesOff;
    };

    // The state fade runs when the processor goes between active and inactive, active meaning
    // enabled and not bypassed. Disabling a bypassed processor leaves it inactive, so nothing
    // fades, but note-offs are still asked for. Enabling and un-bypassing ask for none, and
    // neither does muting, which has a fade of its own.
    const FadeCase fadeCases[] =
    {
        { "disabling", [] (TestProcessor&) {}, [] (TestProcessor& p) { p.setProcessingEnabled (false, false); },
          true, false, true, true },
        { "enabling", [] (TestProcessor& p) { p.getProcessingState().enabled = false; },
          [] (TestProcessor& p) { p.setProcessingEnabled (true, false); }, true, false, false, false },
        { "bypassing", [] (TestProcessor&) {}, [] (TestProcessor& p) { p.setBypassed (true, false); },
          true, false, true, true },
        { "un-bypassing", [] (TestProcessor& p) { p.getProcessingState().bypassed = true; },
          [] (TestProcessor& p) { p.setBypassed (false, false); }, true, false, false, false },
        { "disabling a bypassed processor", [] (TestProcessor& p) { p.getProcessingState().bypassed = true; },
          [] (TestProcessor& p) { p.setProcessingEnabled (false, false); }, false, false, false, true },
        { "bypassing a disabled processor", [] (TestProcessor& p) { p.getProcessingState().enabled = false; },
          [] (TestProcessor& p) { p.setBypassed (true, false); }, false, false, false, true },
        { "muting", [] (TestProcessor&) {}, [] (TestProcessor& p) { p.setAudioMuted (true, false); },
          false, true, true, false },
        { "unmuting", [] (TestProcessor& p) { p.getProcessingState().audioMute = true; },
          [] (TestProcessor& p) { p.setAudioMuted (false, false); }, false, true, false, false },
    };

    TEST_F (VmProcessorBaseTest, StateChangesStartTheirFadesAndAskForNoteOffs)
    {
        for (const auto& c : fadeCases)
        {
            TestProcessor p (getDataModule());
            p.prepareToPlay (48000.0, 256);
            c.before (p);
            c.change (p);

            EXPECT_EQ (p.getStateFade().isRunning(), c.stateFadeRuns) << c.what;
            EXPECT_EQ (p.getMuteFade().isRunning(), c.muteFadeRuns) << c.what;

            if (c.stateFadeRuns || c.muteFadeRuns)
            {
                // No case runs both fades, so the one that runs can be picked here.
                auto& fade = c.stateFadeRuns ? p.getStateFade() : p.getMuteFade();
                EXPECT_EQ (fade.isFadingOut(), c.fadingOut) << c.what;
                // Four blocks of 256 samples are 1024 samples, about 21 ms at 48000 Hz.
                EXPECT_EQ (fade.getNumBlocks(), 4) << c.what;
            }

            EXPECT_EQ (p.getMidiProperties().notesOffPending.load(), c.notesOff) << c.what;
        }
    }

    TEST_F (VmProcessorBaseTest, BeforeTheFirstPrepareChangesTakeEffectAtOnce)
    {
        // The processor has not been prepared, so the new states hold straight away and there is
        // no fade to wait for.
        processor.setProcessingEnabled (false, false);
        processor.setBypassed (true, false);
        processor.setAudioMuted (true, false);

        EXPECT_FALSE (processor.isProcessingEnabled());
        EXPECT_TRUE (processor.isBypassed());
        EXPECT_TRUE (processor.isAudioMuted());
        EXPECT_FALSE (processor.getStateFade().isRunning());
        EXPECT_FALSE (processor.getMuteFade().isRunning());
    }

    TEST_F (VmProcessorBaseTest, SettingTheSameSwitchAgainDoesNothing)
    {
        // Prepared, and with notify on below, so that a setter that went ahead would show itself
        // by a fade, a log entry or feedback. The gains and the MIDI mute differ: they announce an
        // unchanged value too, as the setter cases show.
        prepare (128);
        processor.setProcessingEnabled (true, true);
        processor.setBypassed (false, true);
        processor.setAudioMuted (false, true);

        EXPECT_TRUE (log.isEmpty());
        EXPECT_TRUE (processor.takeFeedback().empty());
        EXPECT_FALSE (processor.getMidiProperties().notesOffPending.load());
        EXPECT_FALSE (processor.getStateFade().isRunning());
        EXPECT_FALSE (processor.getMuteFade().isRunning());
    }

    struct SetterCase
    {
        const char* what;
        std::function<void (TestProcessor&, bool notify)> set;
        // Checks the state after the call; in the two "unchanged" cases it holds beforehand as
        // well, and what counts there is that the callbacks still come.
        std::function<bool (TestProcessor&)> changed;
        const char* callback;
        // Expected only when the setter is told to notify; otherwise the feedback has to be empty.
        Feedback feedback;
    };

    // Switches report 0 or 1. Gains report a quarter of their value, since the controller range 0
    // to 1 covers gains 0 to 4: 2.0 gives 0.5, 0.5 gives 0.125 and the unchanged 1.0 gives 0.25.
    // The last argument of setMidiMuted() is the exclusive mode, off here so that no other
    // processor is touched.
    const SetterCase setterCases[] =
    {
        { "enable", [] (TestProcessor& p, bool n) { p.setProcessingEnabled (false, n); },
          [] (TestProcessor& p) { return ! p.isProcessingEnabled(); }, "state", { { 0x3000, 0.0f } } },
        { "bypass", [] (TestProcessor& p, bool n) { p.setBypassed (true, n); },
          [] (TestProcessor& p) { return p.isBypassed(); }, "state", { { 0x3001, 1.0f } } },
        { "audio mute", [] (TestProcessor& p, bool n) { p.setAudioMuted (true, n); },
          [] (TestProcessor& p) { return p.isAudioMuted(); }, "state", { { 0x3002, 1.0f } } },
        { "MIDI mute", [] (TestProcessor& p, bool n) { p.setMidiMuted (true, n, false); },
          [] (TestProcessor& p) { return p.isMidiMuted(); }, "state", { { 0x3003, 1.0f } } },
        { "isolate", [] (TestProcessor& p, bool n) { p.setIsolated (true, n); },
          [] (TestProcessor& p) { return p.isIsolated(); }, "state", { { 0x3006, 1.0f } } },
        { "input gain", [] (TestProcessor& p, bool n) { p.setInputGain (2.0f, n); },
          [] (TestProcessor& p) { return p.getInputGain() == 2.0f; }, "gain", { { 0x3004, 0.5f } } },
        { "output gain", [] (TestProcessor& p, bool n) { p.setOutputGain (0.5f, n); },
          [] (TestProcessor& p) { return p.getOutputGain() == 0.5f; }, "gain", { { 0x3005, 0.125f } } },
        { "unchanged input gain", [] (TestProcessor& p, bool n) { p.setInputGain (1.0f, n); },
          [] (TestProcessor& p) { return p.getInputGain() == 1.0f; }, "gain", { { 0x3004, 0.25f } } },
        { "unchanged MIDI mute", [] (TestProcessor& p, bool n) { p.setMidiMuted (false, n, false); },
          [] (TestProcessor& p) { return ! p.isMidiMuted(); }, "state", { { 0x3003, 0.0f } } },
    };

    TEST_F (VmProcessorBaseTest, SettersStoreCallTheListenersAndReportToControllersWhenAsked)
    {
        for (const auto& c : setterCases)
        {
            // Each pass builds a new processor, so the second does not start from the state the
            // first one left.
            for (const auto notify : { false, true })
            {
                juce::StringArray calls;
                RecordingListener recorder (calls);
                TestProcessor p (getDataModule(), 3);
                p.addAssignment (placeholderAssignment());
                p.addListener (&recorder);

                c.set (p, notify);

                EXPECT_TRUE (c.changed (p)) << c.what;
                // The listeners are called with notify on and off alike; the argument decides only
                // about the controller feedback.
                EXPECT_EQ (calls, juce::StringArray ("3:changed", juce::String ("3:") + c.callback)) << c.what;
                EXPECT_EQ (p.takeFeedback(), notify ? c.feedback : Feedback()) << c.what << " notify " << notify;
                p.removeListener (&recorder);
            }
        }
    }

    TEST_F (VmProcessorBaseTest, ListenersAreCalledLastAddedFirstAndChangedBeforeTheSpecificCallback)
    {
        RecordingListener second (log, "b"), third (log, "c");
        processor.addListener (&second);
        processor.addListener (&third);
        // Adding it again neither doubles it nor moves it: "b" still comes after "c", which was
        // added later.
        processor.addListener (&second);        // held once

        processor.setIsolated (true, false);

        // Two full rounds: the general callback goes to all three listeners before the first of
        // them gets the specific one.
        EXPECT_EQ (log, juce::StringArray ({ "c7:changed", "b7:changed", "7:changed", "c7:state", "b7:state", "7:state" }));
        processor.removeListener (&second);
        processor.removeListener (&third);
    }

    TEST_F (VmProcessorBaseTest, AListenerMayRemoveItselfDuringACallback)
    {
        // Overrides the general callback and removes itself from inside it, while the processor is
        // still going through its listeners.
        struct Leaving : vmProcessorListener
        {
            void processorChanged (VmProcessorBase* p) override    { ++calls; p->removeListener (this); }
            int calls = 0;
        } leaving;

        processor.addListener (&leaving);
        processor.setInputGain (0.5f, false);
        processor.setInputGain (0.6f, false);

        EXPECT_EQ (leaving.calls, 1);
        // The leaving listener was added last and is called first, so the fixture's listener comes
        // after the removal in the same round. It must not be skipped: it gets both callbacks for
        // both gain changes.
        EXPECT_EQ (log, juce::StringArray ({ "7:changed", "7:gain", "7:changed", "7:gain" }));
    }

    TEST_F (VmProcessorBaseTest, RenamingNotifiesOnlyWhenAsked)
    {
        processor.setName ("Delay", false);
        EXPECT_EQ (processor.getName(), "Delay");
        EXPECT_TRUE (log.isEmpty());
        EXPECT_EQ (processor.nameChangedCalls, 0);

        // The name is already "Delay". Unlike the on/off switches, a rename with notify does not
        // check for a change, so the callbacks and the nameChanged() hook run all the same.
        processor.setName ("Delay", true);
        EXPECT_EQ (log, juce::StringArray ({ "7:changed", "7:name" }));
        EXPECT_EQ (processor.nameChangedCalls, 1);
        // A name is not a control value, so renaming queues nothing for controllers even with
        // notify on.
        EXPECT_TRUE (processor.takeFeedback().empty());
    }

    TEST_F (VmProcessorBaseTest, ReleasingHeldNotesClearsTheRequest)
    {
        // Bypassing only raises the request; the note-offs themselves are made later, on the MIDI
        // path.
        processor.setBypassed (true, false);
        ASSERT_TRUE (processor.getMidiProperties().notesOffPending.load());

        juce::MidiBuffer block;
        block.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        // Passing the note-on through makes note 60 a held note, which is what there is to release
        // below.
        processor.getMidiProperties().processMidi (block);

        processor.releaseHeldNotes();
        EXPECT_FALSE (processor.getMidiProperties().notesOffPending.load());

        // The note-off comes with the next block that is processed, even though that block arrives
        // empty.
        juce::MidiBuffer next;
        processor.getMidiProperties().processMidi (next);
        ASSERT_EQ (next.getNumEvents(), 1);
        EXPECT_TRUE ((*next.begin()).getMessage().isNoteOff());
    }

    //==============================================================================
    TEST_F (VmProcessorBaseTest, PreparingSizesTheMetersAndMakesRoomForThru)
    {
        // The arguments are the channel count, the bus index and whether it is an input bus. The
        // different widths, 2 in and 6 out, would show the two meters being mixed up.
        processor.setBusChannelCountByIndex (2, 0, true);
        processor.setBusChannelCountByIndex (6, 0, false);
        // Called after the bus changes because each of them prepares the processor by itself with
        // a block size of its own; the 256 checked below must come from here.
        prepare (256);

        EXPECT_EQ (processor.getBlockSize(), 256);
        EXPECT_EQ (processor.getSampleRate(), 48000.0);
        EXPECT_EQ (processor.getNumInputLevels(), 2);
        EXPECT_EQ (processor.getNumOutputLevels(), 6);
        EXPECT_TRUE (log.contains ("7:channels"));
    }

    TEST_F (VmProcessorBaseTest, BusWidthsAreLimitedToWhatTheBusSupports)
    {
        // 128 channels are cut to 64 and the call still reports success, so a caller that needs
        // the real width has to ask for it afterwards.
        EXPECT_TRUE (processor.setBusChannelCountByIndex (128, 0, true));
        EXPECT_EQ (processor.getTotalNumInputChannels(), 64);
        EXPECT_EQ (processor.getNumInputLevels(), 64);

        // Without a device the processor is prepared with 48000 Hz and 512 samples.
        EXPECT_EQ (processor.getSampleRate(), 48000.0);
        EXPECT_EQ (processor.getBlockSize(), 512);
        // The bus change must not leave the processor suspended when it was running before.
        EXPECT_FALSE (processor.isSuspended());
    }

    TEST_F (VmProcessorBaseTest, ABusIndexOutOfRangeResizesNothingButStillPrepares)
    {
        // There is a single output bus, so index 3 does not exist. The call returns false, but the
        // block size has gone from 0 to 512: the prepare step runs even when the resize fails.
        EXPECT_FALSE (processor.setBusChannelCountByIndex (2, 3, false));
        EXPECT_EQ (processor.getTotalNumOutputChannels(), 0);
        EXPECT_EQ (processor.getBlockSize(), 512);
    }

    TEST_F (VmProcessorBaseTest, AProcessorSuspendedBeforeABusChangeStaysSuspended)
    {
        // The counterpart of the running case: a bus change has to put back the suspended state it
        // found, not simply switch processing on.
        processor.setProcessingSuspended (true);
        processor.setBusChannelCountByIndex (2, 0, false);
        EXPECT_TRUE (processor.isSuspended());
        EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    }

    TEST_F (VmProcessorBaseTest, WeakReferencesSeeTheProcessorGo)
    {
        auto p = std::make_unique<TestProcessor> (getDataModule());
        // The processor can be referred to weakly through two of its base types, and both kinds of
        // reference have to clear when it is deleted.
        juce::WeakReference<VmProcessorBase> asProcessor (p.get());
        juce::WeakReference<MeterSource> asMeterSource (p.get());

        p.reset();
        EXPECT_EQ (asProcessor.get(), nullptr);
        EXPECT_EQ (asMeterSource.get(), nullptr);
    }

    TEST_F (VmProcessorBaseTest, OtherPartsInjectMidiThroughItsQueue)
    {
        // Pushed through the base type and counted through the processor, to show that both reach
        // the same queue.
        AuxMidiInput& input = processor;
        EXPECT_TRUE (input.getAuxMidiFifo().push (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1)));
        EXPECT_EQ (processor.getAuxMidiFifo().getNumWaiting(), 1);
    }

    //==============================================================================
    // The controller face.

    TEST_F (VmProcessorBaseTest, IsIdentifiedToControllersByItsUid)
    {
        TestProcessor p (getDataModule(), 123456);
        EXPECT_EQ (p.getControllableId(), "Processor123456");
        EXPECT_EQ (p.findControllable ("Processor123456"), &p);
        // The lookup is case-sensitive, so a stored id has to keep its exact spelling.
        EXPECT_EQ (p.findControllable ("processor123456"), nullptr);
    }

    TEST_F (VmProcessorBaseTest, DescribesItsControlsAsOneGroup)
    {
        juce::ValueTree tree ("Parameters");
        // A child that is already there must stay in front: the group is appended, not put in its
        // place.
        tree.appendChild (juce::ValueTree ("Earlier"), nullptr);
        processor.addParametersToTree (tree);

        ASSERT_EQ (tree.getNumChildren(), 2);
        const auto group = tree.getChild (1);
        EXPECT_EQ (group.getType().toString(), "ControllerMapNode");
        // The group node itself carries -1; the ids that can be assigned are on its children.
        EXPECT_EQ ((int) group[ControllerMapIDs::ctrlParameterId], -1);
        EXPECT_EQ (group[ControllerMapIDs::ctrlParameterName].toString(), "Processing State");
        EXPECT_EQ (group[ControllerMapIDs::ctrlControllableId].toString(), "Processor7");

        // The order is part of the check and is not the numeric one: select comes first and
        // isolate stands before the gains.
        const std::pair<int, const char*> expected[] =
        {
            { 0x3007, "Select" }, { 0x3000, "Enable Processing" }, { 0x3001, "Bypass Processing" },
            { 0x3002, "Audio Mute" }, { 0x3003, "Midi Mute" }, { 0x3006, "Isolate" },
            { 0x3004, "Input Gain" }, { 0x3005, "Output Gain" }
        };

        ASSERT_EQ (group.getNumChildren(), 8);

        for (int i = 0; i < 8; ++i)
        {
            const auto node = group.getChild (i);
            EXPECT_EQ ((int) node[ControllerMapIDs::ctrlParameterId], expected[i].first);
            EXPECT_EQ (node[ControllerMapIDs::ctrlParameterName].toString(), expected[i].second);
            EXPECT_EQ (node[ControllerMapIDs::ctrlControllableId].toString(), "Processor7");
        }
    }

    TEST_F (VmProcessorBaseTest, ReportsItsControlValues)
    {
        // Enabled is the one switch that starts on. A gain of 1 reads as 0.25, a quarter of the
        // range up to 4. -1 is the answer for an id without a value here, which takes in 0x3008,
        // although listening sends feedback under that id.
        const std::pair<int, float> fresh[] = { { 0x3000, 1.0f }, { 0x3001, 0.0f }, { 0x3002, 0.0f }, { 0x3003, 0.0f },
                                                { 0x3004, 0.25f }, { 0x3005, 0.25f }, { 0x3006, 0.0f }, { 0x3007, 0.0f },
                                                { 0x3008, -1.0f }, { 0x2fff, -1.0f }, { 0x3009, -1.0f } };

        for (const auto [id, value] : fresh)
            EXPECT_EQ (processor.getParameterValue (id), value) << std::hex << id;

        processor.setProcessingEnabled (false, false);
        processor.setBypassed (true, false);
        processor.setAudioMuted (true, false);
        processor.setMidiMuted (true, false, false);
        processor.setIsolated (true, false);
        processor.setInputGain (4.0f, false);
        processor.setOutputGain (0.0f, false);
        processor.setSelected (true);

        // The gains are at the two ends of their range: 4.0 reads as 1 and 0.0 as 0.
        const std::pair<int, float> changed[] = { { 0x3000, 0.0f }, { 0x3001, 1.0f }, { 0x3002, 1.0f }, { 0x3003, 1.0f },
                                                  { 0x3004, 1.0f }, { 0x3005, 0.0f }, { 0x3006, 1.0f }, { 0x3007, 1.0f } };

        for (const auto [id, value] : changed)
            EXPECT_EQ (processor.getParameterValue (id), value) << std::hex << id;

        // Asking directly also adds an entry to the processor's recorded feedback, since
        // TestProcessor records in this very method; do not call it before a takeFeedback() whose
        // result is compared.
        EXPECT_EQ (processor.getParameterText (0x3004, 0.5f), "");
    }

    TEST_F (VmProcessorBaseTest, ShortNamesAreTheNameAndASuffix)
    {
        // The space after the name is always there, even when no suffix follows, as for an id the
        // processor does not know.
        const std::pair<int, const char*> cases[] = { { 0x3003, "Reverb " }, { 0x3004, "Reverb Input" },
                                                      { 0x3005, "Reverb Output" }, { 0x3002, "Reverb Mute" },
                                                      { 0x3000, "Reverb " }, { 0x1234, "Reverb " } };

        for (const auto [id, text] : cases)
            EXPECT_EQ (processor.getParameterShortName (id), text) << std::hex << id;
    }

    struct ControllerCase
    {
        const char* what;
        // Changes one or two fields of otherwise default options, so each case shows the effect of
        // just those.
        std::function<void (ControllerTransformOptions&)> options;
        bool initiallyOn;
        float value;
        bool expectedOn;
        // Empty when the value is ignored altogether, as for a toggle's release; a plain control
        // that changes nothing still expects an entry.
        Feedback feedback;
    };

    // On the bypass control; the feedback of setBypassed and, for a non-toggle that changed nothing, the
    // restated state.
    const ControllerCase controllerCases[] =
    {
        { "any value above the input minimum switches on", [] (auto&) {}, false, 0.01f, true, { { 0x3001, 1.0f } } },
        { "0 switches off", [] (auto&) {}, true, 0.0f, false, { { 0x3001, 0.0f } } },
        { "a value that changes nothing restates the state", [] (auto&) {}, true, 0.7f, true, { { 0x3001, 1.0f } } },
        { "a raised input minimum", [] (auto& o) { o.MinInpValue = 0.5f; }, false, 0.5f, false, { { 0x3001, 0.0f } } },
        { "reverse", [] (auto& o) { o.Reverse = true; }, false, 0.0f, true, { { 0x3001, 1.0f } } },
        { "a toggle flips on the press", [] (auto& o) { o.Toggle = true; }, false, 1.0f, true, { { 0x3001, 1.0f } } },
        { "a toggle ignores the release", [] (auto& o) { o.Toggle = true; }, true, 0.0f, true, {} },
        { "a reversed toggle flips on the release", [] (auto& o) { o.Toggle = true; o.Reverse = true; }, true, 0.0f, false,
          { { 0x3001, 0.0f } } },
        { "a reversed toggle ignores the press", [] (auto& o) { o.Toggle = true; o.Reverse = true; }, true, 1.0f, true, {} },
        { "a toggle press is the top of the output range", [] (auto& o) { o.Toggle = true; o.MaxOpValue = 0.5f; }, false,
          0.5f, true, { { 0x3001, 1.0f } } },
    };

    TEST_F (VmProcessorBaseTest, SwitchesFollowTheAssignmentsTransform)
    {
        for (const auto& c : controllerCases)
        {
            TestProcessor p (getDataModule());
            p.addAssignment (placeholderAssignment());
            // Written directly rather than through setBypassed(), so that the setup queues no
            // feedback of its own.
            p.getProcessingState().bypassed = c.initiallyOn;

            ControllerTransformOptions options;
            c.options (options);

            // The control counts as handled even when the value is ignored, so true does not mean
            // that the state changed.
            EXPECT_TRUE (p.setParameterFromController (0x3001, options, nullptr, c.value)) << c.what;
            EXPECT_EQ (p.isBypassed(), c.expectedOn) << c.what;
            EXPECT_EQ (p.takeFeedback(), c.feedback) << c.what;
        }
    }

    TEST_F (VmProcessorBaseTest, TheControlsOwnToggleActsOnItsAssignments)
    {
        ControllerTransformOptions control, assignment;
        control.Toggle = true;
        // The toggle is set on the linked control options alone; the assignment's own flag stays
        // off and must still behave as a toggle.
        assignment.link = &control;

        processor.setParameterFromController (0x3002, assignment, nullptr, 1.0f);
        EXPECT_TRUE (processor.isAudioMuted());
        // This value tells the two apart: a plain control would unmute at 0, while a toggle takes
        // it as the release and stays muted until the next press.
        processor.setParameterFromController (0x3002, assignment, nullptr, 0.0f);
        EXPECT_TRUE (processor.isAudioMuted());
        processor.setParameterFromController (0x3002, assignment, nullptr, 1.0f);
        EXPECT_FALSE (processor.isAudioMuted());
    }

    TEST_F (VmProcessorBaseTest, EachSwitchControlReachesItsState)
    {
        ControllerTransformOptions options;

        // Bypass is missing because the transform cases above drive it. Each check runs after its
        // control got 0, so each state has to be on beforehand; processing is enabled by default
        // and the other three are switched on below.
        const std::pair<int, std::function<bool()>> controls[] =
        {
            { 0x3000, [this] { return ! processor.isProcessingEnabled(); } },
            { 0x3002, [this] { return ! processor.isAudioMuted(); } },
            { 0x3003, [this] { return ! processor.isMidiMuted(); } },
            { 0x3006, [this] { return ! processor.isIsolated(); } },
        };

        processor.setAudioMuted (true, false);
        processor.setMidiMuted (true, false, false);
        processor.setIsolated (true, false);
        // Drops what the setup produced, so that the counts at the end cover the controller calls
        // alone.
        processor.takeFeedback();
        log.clear();

        for (const auto& [id, isOff] : controls)
        {
            EXPECT_TRUE (processor.setParameterFromController (id, options, nullptr, 0.0f));
            EXPECT_TRUE (isOff()) << std::hex << id;
        }

        // Four controls with two callbacks each, the general and the specific one.
        EXPECT_EQ (log.size(), 8);
        EXPECT_EQ (processor.takeFeedback(), (Feedback { { 0x3000, 0.0f }, { 0x3002, 0.0f }, { 0x3003, 0.0f }, { 0x3006, 0.0f } }));
    }

    TEST_F (VmProcessorBaseTest, GainsMapController0To1OntoGain0To4)
    {
        ControllerTransformOptions options;

        EXPECT_TRUE (processor.setParameterFromController (0x3004, options, nullptr, 1.0f));
        EXPECT_FLOAT_EQ (processor.getInputGain(), 4.0f);
        EXPECT_EQ (log, juce::StringArray ({ "7:changed", "7:gain" }));

        // Every control on the gain hears the new gain, whatever the assignment's copy of its control's
        // input flag says: the copy is not kept in files, and is taken only once.
        EXPECT_FALSE (options.receivedInput);
        EXPECT_EQ (processor.takeFeedback(), (Feedback { { 0x3004, 1.0f } }));
        EXPECT_TRUE (processor.setParameterFromController (0x3005, options, nullptr, 0.125f));
        EXPECT_FLOAT_EQ (processor.getOutputGain(), 0.5f);
        EXPECT_EQ (processor.takeFeedback(), (Feedback { { 0x3005, 0.125f } }));

        // Relative assignments move from the current controller value.
        ControllerTransformOptions relative;
        relative.Relative = true;
        processor.setParameterFromController (0x3005, relative, nullptr, 0.25f);
        // The gain 0.5 stands at controller value 0.125; adding 0.25 gives 0.375, and four times
        // that is 1.5. Had the value been taken as absolute, the gain would be 1.0.
        EXPECT_FLOAT_EQ (processor.getOutputGain(), 1.5f);
    }

    TEST_F (VmProcessorBaseTest, SelectModeLeavesAnUnselectedProcessorAloneExceptForSelect)
    {
        ControllerTransformOptions options;
        options.selectMode = true;

        EXPECT_TRUE (processor.setParameterFromController (0x3001, options, nullptr, 1.0f));
        EXPECT_TRUE (processor.setParameterFromController (0x3004, options, nullptr, 1.0f));
        // In select mode an unselected processor answers true even for an id it does not know,
        // since it turns the value away before looking at the id; outside select mode such an id
        // gives false.
        EXPECT_TRUE (processor.setParameterFromController (0x2000, options, nullptr, 1.0f));
        EXPECT_FALSE (processor.isBypassed());
        EXPECT_EQ (processor.getInputGain(), 1.0f);
        EXPECT_TRUE (log.isEmpty());

        EXPECT_TRUE (processor.setParameterFromController (0x3007, options, nullptr, 0.0f));

        // The same bypass value now takes effect, so it was the missing selection that held it
        // back.
        processor.setSelected (true);
        EXPECT_TRUE (processor.setParameterFromController (0x3001, options, nullptr, 1.0f));
        EXPECT_TRUE (processor.isBypassed());
    }

    // Selecting a processor tells every controller of the active map, so that a surface showing the
    // names of select-mode assignments shows the newly selected processor's.
    TEST_F (VmProcessorBaseTest, SelectingTellsEveryControllerOfTheActiveMap)
    {
        auto& controllers = getDataModule().getControllerManager();
        // The manager takes over the controller and hands back a base pointer, hence the cast. Two
        // controllers are needed to show that the message is not meant for one of them alone.
        auto* first = static_cast<controllertest::RecordingController*> (
                          controllers.addController (std::make_unique<controllertest::RecordingController> (&getDataModule())));
        auto* second = static_cast<controllertest::RecordingController*> (
                           controllers.addController (std::make_unique<controllertest::RecordingController> (&getDataModule())));

        auto* map = controllers.addMap();
        controllers.setActiveMap (map);
        // Cleared after the map was made active, so that only calls caused by the selection are
        // compared.
        first->mapsChanged.clear();
        second->mapsChanged.clear();

        processor.setSelected (true);
        processor.setSelected (false);

        // One entry for selecting and one for deselecting: both directions are announced.
        const std::vector<ControllerMap*> expected { map, map };
        EXPECT_EQ (first->mapsChanged, expected);
        EXPECT_EQ (second->mapsChanged, expected);

        // The controller manager belongs to the data module that the suite shares, so these would
        // otherwise still be there in the tests that follow.
        controllers.removeController (first);
        controllers.removeController (second);
    }

    TEST_F (VmProcessorBaseTest, OtherIdsAreNotHandled)
    {
        ControllerTransformOptions options;

        // The ids just outside 0x3000 to 0x3007, one further on, and a negative one. False tells
        // the caller that the id is not one of the processor's controls, and nothing may be logged
        // or queued on the way.
        for (auto id : { 0x2fff, 0x3008, 0x3009, -1 })
            EXPECT_FALSE (processor.setParameterFromController (id, options, nullptr, 1.0f)) << std::hex << id;

        EXPECT_TRUE (log.isEmpty());
        EXPECT_TRUE (processor.takeFeedback().empty());
    }

    //==============================================================================
    // Processors listed by the processor manager, for the operations that reach the others.
    class ListedProcessorsTest  : public processortest::ProcessorFixture
    {
    protected:
        // Besides the listener and the assignment, each processor is registered with the manager,
        // which is how the exclusive operations find the others. The uids show up in the log and
        // so tell which processor was called.
        ListedProcessorsTest()
        {
            for (juce::uint32 uid : { 101u, 102u, 103u })
            {
                auto p = std::make_shared<TestProcessor> (getDataModule(), uid);
                p->addAssignment (placeholderAssignment());
                p->addListener (&listener);
                processors.push_back (p);
                manager().processorAdded (p);
            }
        }

        // The manager outlives the test, so the processors have to leave its list here; the next
        // test would otherwise mute or listen to leftovers. The listener goes too, as it is
        // destroyed before the processors are.
        ~ListedProcessorsTest() override
        {
            for (auto& p : processors)
            {
                manager().processorRemoved (*p);
                p->removeListener (&listener);
            }
        }

        static ProcessorManager& manager()     { return getDataModule().getProcessorManager(); }
        TestProcessor& at (int i)              { return *processors[(size_t) i]; }

        // Shared with the manager's interface, which takes shared pointers, and kept here so that
        // a test can reach the processors by index.
        std::vector<std::shared_ptr<TestProcessor>> processors;
        juce::StringArray log;
        RecordingListener listener { log };
    };

    TEST_F (ListedProcessorsTest, ExclusiveMidiMuteGivesEveryOtherFreeProcessorTheOppositeState)
    {
        // The arguments are the mute state, whether to report to controllers, and the exclusive
        // mode.
        at (1).setMidiMuted (true, false, true);

        EXPECT_FALSE (at (0).isMidiMuted());
        EXPECT_TRUE (at (1).isMidiMuted());
        EXPECT_FALSE (at (2).isMidiMuted());

        // The others report whatever this call's notify says; this one reports only when asked.
        EXPECT_EQ (at (0).takeFeedback(), (Feedback { { 0x3003, 0.0f } }));
        EXPECT_EQ (at (2).takeFeedback(), (Feedback { { 0x3003, 0.0f } }));
        EXPECT_TRUE (at (1).takeFeedback().empty());
        // The processor that was set comes first, then the others in list order. 101 and 103 were
        // unmuted already and are still called, because the MIDI mute announces a value that did
        // not change.
        EXPECT_EQ (log, juce::StringArray ({ "102:changed", "102:state", "101:changed", "101:state", "103:changed", "103:state" }));

        // The opposite state works both ways: unmuting one processor exclusively mutes the others.
        at (2).setMidiMuted (false, true, true);
        EXPECT_TRUE (at (0).isMidiMuted());
        EXPECT_TRUE (at (1).isMidiMuted());
        EXPECT_FALSE (at (2).isMidiMuted());
        EXPECT_EQ (at (2).takeFeedback(), (Feedback { { 0x3003, 0.0f } }));
    }

    TEST_F (ListedProcessorsTest, ExclusiveMidiMuteOutsideChainsLeavesPluginsInChainsAlone)
    {
        // A chain id other than 0 is what makes the test processor count as being in a chain.
        at (0).setChainId (555);
        // Muted directly, without callbacks. Were it not left alone, the exclusive mute below
        // would give it the opposite state and unmute it.
        at (0).getMidiProperties().midiMute = true;
        at (2).setMidiMuted (true, false, true);

        EXPECT_TRUE (at (0).isMidiMuted());
        EXPECT_FALSE (at (1).isMidiMuted());
    }

    TEST_F (ListedProcessorsTest, ExclusiveMidiMuteOfAnUnlistedProcessorChangesOnlyItself)
    {
        // Never handed to the manager, so the processor is not in the list that the exclusive mode
        // goes through; the call still has to set its own state.
        TestProcessor loner (getDataModule(), 999);
        loner.setMidiMuted (true, false, true);

        EXPECT_TRUE (loner.isMidiMuted());

        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE (at (i).isMidiMuted());
    }

    TEST_F (ListedProcessorsTest, ListeningOneProcessorStopsListeningToTheOthers)
    {
        at (0).setSolo (true, false);
        at (1).setSolo (true, true);

        EXPECT_FALSE (at (0).isListened());
        EXPECT_TRUE (at (1).isListened());
        EXPECT_TRUE (at (1).isSoloed());
        EXPECT_FALSE (at (2).isListened());

        // Each setSolo() sends every listed processor its listen state, whatever notify says: 1
        // when this one is listened to, then 0 when the second takes over.
        EXPECT_EQ (at (0).takeFeedback(), (Feedback { { 0x3008, 1.0f }, { 0x3008, 0.0f } }));
        // 0 from the first call and 1 from the second, as for the others; the last 1 is the extra
        // report that notify asks for.
        EXPECT_EQ (at (1).takeFeedback(), (Feedback { { 0x3008, 0.0f }, { 0x3008, 1.0f }, { 0x3008, 1.0f } }));

        log.clear();
        at (1).setSolo (false, false);

        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE (at (i).isListened());

        // Every listed processor gets the general callback first, in list order; the one that was
        // switched then gets its own pair.
        EXPECT_EQ (log, juce::StringArray ({ "101:changed", "102:changed", "103:changed", "102:changed", "102:state" }));
    }

    //==============================================================================
    TEST_F (VmProcessorBaseTest, TheRenameDialogRenamesOnOkAndNextOnly)
    {
        // The dialog's results: 1 for OK, 2 for Next and 0 for Cancel, after which the old name
        // has to stay.
        const std::pair<int, const char*> results[] = { { 1, "Hall" }, { 2, "Hall" }, { 0, "Reverb" } };

        for (const auto [result, expectedName] : results)
        {
            processor.setName ("Reverb", false);
            log.clear();

            // Shared with the callback, which could still fire after a failed check has ended the
            // test and its local variables are gone.
            auto answered = std::make_shared<bool> (false);
            // Started before the dialog is opened and run by the message loop below, once the
            // dialog is up. The result is copied under its own name because C++17 does not allow a
            // structured binding to be captured directly.
            juce::Timer::callAfterDelay (20, [result = result, answered]
            {
                *answered = true;
                // The flag above is set before any check: a failed ASSERT leaves only this lambda,
                // and the loop below would otherwise wait its full 20 seconds.
                auto* window = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
                ASSERT_NE (window, nullptr);
                EXPECT_EQ (window->getName(), "Rename Plugin");
                EXPECT_EQ (window->getTextEditorContents ("NameBox"), "Reverb");
                window->getTextEditor ("NameBox")->setText ("Hall");
                window->exitModalState (result);
            });

            processor.showRenameDialog();
            ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([answered] { return *answered; }, 20000));
            // Leaving the modal state delivers the result through the message queue, so the rename
            // happens here; checking the name earlier would find the old one.
            ASSERT_TRUE (velmora::test::deliverPendingMessages());

            EXPECT_EQ (processor.getName(), expectedName) << result;
            EXPECT_EQ (log.contains ("7:name"), result != 0) << result;
        }
    }

    //==============================================================================
    // Three chains in view order, whose rename dialogs follow one another on "Next".
    class RenameChainsTest  : public processortest::ProcessorFixture
    {
    protected:
        // The chains are added in the order in which "Next" is expected to visit them.
        RenameChainsTest()
        {
            for (auto* name : { "Drums", "Bass", "Keys" })
                chains.push_back (chainManager().addChain (name, false, {}, false, nullptr));
        }

        // The chain manager is shared by the suite, and a chain left behind would become an extra
        // stop on the next test's walk.
        ~RenameChainsTest() override
        {
            for (auto& chain : chains)
                chainManager().removeChain (chain);
        }

        static ChainManager& chainManager()     { return getDataModule().getProcessorManager().getChainManager(); }

        // In the order the chains were added, so that the result can be compared with a fixed
        // list.
        juce::StringArray names() const
        {
            juce::StringArray result;

            for (auto& chain : chains)
                result.add (chain->getName());

            return result;
        }

        std::vector<std::shared_ptr<ProcessorChain>> chains;
    };

    TEST_F (RenameChainsTest, NextRenamesAndOpensTheNextProcessorsDialogUntilOkOrCancel)
    {
        struct Case
        {
            juce::StringArray answers;
            // The text each dialog opened with, and the chains' names once the walk has ended.
            juce::StringArray namesShown, namesAfter;
        };

        // Each answer first adds the number of the dialog to the name. In the last case the fourth
        // dialog goes round to the first chain, which is called "Drums 1" by then and becomes
        // "Drums 1 4". In the second, Cancel drops the edit, so "Keys" keeps its name.
        const Case cases[] = {
            { { "Next", "OK" },            { "Drums", "Bass" },                  { "Drums 1", "Bass 2", "Keys" } },
            { { "Next", "Next", "Cancel" }, { "Drums", "Bass", "Keys" },          { "Drums 1", "Bass 2", "Keys" } },
            { { "Next", "Next", "Next", "OK" }, { "Drums", "Bass", "Keys", "Drums 1" }, { "Drums 1 4", "Bass 2", "Keys 3" } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.answers.joinIntoString (", "));

            // The case before has renamed the chains, so each one starts by putting the names
            // back, without notifying.
            for (size_t i = 0; i < chains.size(); ++i)
                chains[i]->setName (juce::StringArray ({ "Drums", "Bass", "Keys" })[(int) i], false);

            juce::StringArray shown;
            AlertAnswerer answerer (c.answers);
            // The shown name is added before the count is used, so the numbers start at 1.
            answerer.beforeAnswer = [&shown] (juce::AlertWindow& window)
            {
                const auto name = window.getTextEditorContents ("NameBox");
                shown.add (name);
                window.getTextEditor ("NameBox")->setText (name + " " + juce::String (shown.size()));
            };

            chains[0]->showRenameDialog();
            ASSERT_TRUE (answerer.awaitAnswers (c.answers.size()));

            // Looks once more after the last answer, to catch a dialog that OK or Cancel should
            // not have opened.
            EXPECT_EQ (answerer.titlesAfterNextLook().size(), c.answers.size()) << "one dialog per answer";
            EXPECT_EQ (shown, c.namesShown);
            EXPECT_EQ (names(), c.namesAfter);
        }
    }

    // The prompt does not wait: "Next" for a chain removed and gone meanwhile renames nothing and
    // opens no further prompt.
    TEST_F (RenameChainsTest, AnAnswerForAChainGoneMeanwhileEndsTheWalk)
    {
        chains[0]->showRenameDialog();
        // The dialog is open but not answered yet. The exchange gives up the fixture's own
        // reference, so that it does not keep the chain alive.
        chainManager().removeChain (std::exchange (chains[0], nullptr));

        AlertAnswerer answerer ({ "Next" });
        answerer.beforeAnswer = [] (juce::AlertWindow& window) { window.getTextEditor ("NameBox")->setText ("Renamed"); };
        ASSERT_TRUE (answerer.awaitAnswers (1));

        // The one dialog that was answered; the walk must not go on from a chain that no longer
        // exists.
        EXPECT_EQ (answerer.titlesAfterNextLook().size(), 1);
        EXPECT_EQ (chains[1]->getName(), "Bass");
        EXPECT_EQ (chains[2]->getName(), "Keys");
    }
}
