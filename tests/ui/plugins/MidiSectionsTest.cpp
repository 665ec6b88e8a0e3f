/*
 * Checks the filter, key zone and modifiers sections against the MIDI properties they show. A
 * click on a power button changes the stored flag at once and sends a change message; the owner of
 * the section receives it and calls update(), which brings the widgets into line. Tests therefore
 * look at the stored values first and at the widgets once messages have been dispatched. MIDI
 * learn takes a longer path: a button starts the learn sender, a note is offered to it, and the
 * new bound and label text follow later. Modifier changes also raise a pending notes-off request,
 * which the tests take as the audio thread would.
 */
#include <gtest/gtest.h>

#include "../shell/MenuAnswerer.h"
#include "MidiEditorTestKit.h"
#include "app/DataModule.h"
#include "app/DispatchMessages.h"
#include "engine/AudioCore.h"
#include "engine/MidiHandler.h"
#include "processors/MidiProperties.h"
#include "ui/plugins/MidiFilterTab.h"
#include "ui/plugins/MidiKeyZoneTab.h"
#include "ui/plugins/MidiModifiersTab.h"
#include "ui/shell/NamedParts.h"

using velmora::test::ChangeCounter;
using velmora::test::dispatchMessages;
using velmora::test::dispatchMessagesUntil;

namespace
{
    // Upper limit in milliseconds for waits on dispatched messages. A wait ends once its condition
    // holds, so a long limit costs time just when a test fails.
    constexpr int waitMs = 20000;

    /** What the owner of a section does: listens to the properties and calls update(). */
    struct SectionOwner  : public juce::ChangeListener
    {
        SectionOwner (MidiPropertiesSection& s, VmProcessorBase::MidiProperties* props) : section (s)
        {
            show (props);
        }

        ~SectionOwner() override
        {
            // Stops listening and leaves the section without properties. This touches both the
            // section and its current properties, so both have to outlive the owner; the tests
            // declare them before it or reset the owner first.
            show (nullptr);
        }

        // The order matters: the old properties are left while the section still points to them,
        // then the pointer changes, and update() comes last so that it sees the new state. Null is
        // allowed and leaves the section without properties.
        void show (VmProcessorBase::MidiProperties* props)
        {
            if (section.midiProperties != nullptr)
                section.midiProperties->removeChangeListener (this);

            section.midiProperties = props;

            if (props != nullptr)
                props->addChangeListener (this);

            section.update();
        }

        void changeListenerCallback (juce::ChangeBroadcaster*) override   { section.update(); ++updates; }

        MidiPropertiesSection& section;
        int updates = 0;
    };

    // On channel 1. A velocity of 0 is accepted on purpose: MIDI treats such a note-on as a
    // note-off, and juce::MidiMessage::isNoteOn() is false for it by default.
    juce::MidiMessage noteOn (int note, int velocity = 100)    { return juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity); }

    /** Takes the notes-off request as the audio thread does and tells whether there was one. */
    bool takeNotesOff (VmProcessorBase::MidiProperties& props)
    {
        // exchange() reads and clears in one atomic step, so a request raised by another thread in
        // between cannot be lost. A second call gives false until there is a new request.
        return props.notesOffPending.exchange (false);
    }
}

TEST (MidiSections, FoldToTheTitleRowWithoutPropertiesOrSwitchedOff)
{
    struct Case
    {
        const char* name;
        // A factory and not an instance, so the loop starts each case with a section that has
        // never been updated.
        std::function<std::unique_ptr<MidiPropertiesSection>()> make;
        // Gives a reference because a std::atomic cannot be copied. The lambdas below spell out
        // their return type for the same reason: a deduced one would drop the reference.
        std::function<std::atomic<bool>& (VmProcessorBase::MidiProperties&)> sectionSwitch;
    };

    const Case cases[] =
    {
        { "filter",    [] { return std::make_unique<MidiFilterTab>(); },    [] (auto& p) -> std::atomic<bool>& { return p.filter.enabled; } },
        { "key zone",  [] { return std::make_unique<MidiKeyZoneTab>(); },   [] (auto& p) -> std::atomic<bool>& { return p.keyZone.enabled; } },
        { "modifiers", [] { return std::make_unique<MidiModifiersTab>(); }, [] (auto& p) -> std::atomic<bool>& { return p.modifiers.enabled; } }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto section = c.make();
        EXPECT_EQ (section->getBounds(), juce::Rectangle<int> (0, 0, 233, 80)) << "a new section";

        // A position away from the origin shows that folding changes the height, from 80 to 30,
        // and leaves place and width alone.
        section->setTopLeftPosition (2, 126);
        section->update();
        EXPECT_EQ (section->getBounds(), juce::Rectangle<int> (2, 126, 233, 30)) << "without properties";
        EXPECT_FALSE (section->powerButton.getToggleState());

        // A click without properties does nothing.
        section->buttonClicked (&section->powerButton);

        VmProcessorBase::MidiProperties props;
        // Set before the owner is created, because its constructor already runs update() and has
        // to find the section switched on to unfold it.
        c.sectionSwitch (props) = true;
        SectionOwner owner (*section, &props);
        EXPECT_EQ (section->getHeight(), 80);
        EXPECT_TRUE (section->powerButton.getToggleState());

        // The click switches the stored flag at once; the button and height follow the owner's update.
        ChangeCounter changes (props);
        section->buttonClicked (&section->powerButton);
        EXPECT_FALSE (c.sectionSwitch (props).load());
        EXPECT_TRUE (section->powerButton.getToggleState());
        EXPECT_EQ (section->getHeight(), 80);

        // take() lets the waiting change message through, which reaches the owner as well. The
        // owner's update() then switches the button off and folds the section, as checked below.
        EXPECT_EQ (changes.take(), 1);
        EXPECT_FALSE (section->powerButton.getToggleState());
        EXPECT_EQ (section->getBounds(), juce::Rectangle<int> (2, 126, 233, 30));
    }
}

// Each section's parts by name, with text, place and tooltip, in a section 233 wide.
TEST (MidiSections, NameEachPart)
{
    using R = juce::Rectangle<int>;
    using T = juce::String;

    // 233 by 80 is the unfolded size. The Edit button starts at 169 and is 60 wide, so it ends at
    // 229, 4 pixels before the right edge.
    MidiFilterTab filter;
    filter.setSize (233, 80);
    widgettest::expectNamedParts (filter, {
        { "filterButton",     {},                       R (4, 1, 25, 25),    T ("Turn Midi Filter On/Off") },
        { "filterLabel",      T ("Filter"),             R (28, 1, 150, 25),  T ("Filter out midi events going to this plugin") },
        { "editFilterButton", T ("Edit"),               R (169, 33, 60, 22), T ("Edit the list of midi filters") },
        { "filterContent",    T ("Filter is empty"),    R (0, 32, 150, 24),  T ("Click Edit to change the filter") },
    });

    // Has no properties and is not updated, so labelActiveZone still holds its initial text. With
    // properties it reads "C-1 - G9" for the full range.
    MidiKeyZoneTab keyZone;
    keyZone.setSize (233, 80);
    widgettest::expectNamedParts (keyZone, {
        { "keyZoneButton",      {},                R (4, 1, 25, 25),    T ("Turn Key Zones On/Off") },
        { "keyZoneLabel",       T ("Key Zone"),    R (28, 1, 150, 25),  T ("Define a range of notes that go to this plugin") },
        { "labelActiveZone",    T ("G-1 to G9"),   R (0, 29, 95, 24) },
        { "keyZoneStartButton", T ("Set Lower"),   R (5, 56, 65, 22),   T ("Set the lower not of the zone using MIDI Learn") },
        { "keyZoneEndButton",   T ("Set Upper"),   R (72, 56, 65, 22),  T ("Set the upper note of the zone using MIDI Learn") },
        { "keyZoneClearButton", T ("Clear"),       R (169, 56, 60, 22), T ("Reset the key zone") },
    });

    // Not updated either: the channel label starts as "-" and becomes "--" once there are
    // properties without a channel change.
    MidiModifiersTab modifiers;
    modifiers.setSize (233, 80);
    widgettest::expectNamedParts (modifiers, {
        { "modifiersButton",         {},                    R (4, 1, 25, 25),    T ("Turn Midi Midi Modifiers On/Off") },
        { "midiModifiersLabel",      T ("Modifiers"),       R (28, 1, 150, 25) },
        { "transposeLabel",          T ("Transpose:"),      R (0, 33, 100, 15) },
        { "transposeSlider",         {},                    R (31, 50, 73, 17),  T ("Transpose notes up or down (In semi-tones)") },
        { "channelChangeLabelLabel", T ("Change Channel:"), R (127, 33, 100, 15) },
        { "channelChangeLabel",      T ("-"),               R (162, 47, 53, 22), T ("Change the incoming MIDI channel") },
    });
}

TEST (MidiSections, FilterTellsHowManyRules)
{
    VmProcessorBase::MidiProperties props;
    MidiFilterTab tab;
    SectionOwner owner (tab, &props);
    EXPECT_EQ (tab.filterContent.getText(), "Filter is empty");

    props.filter.setEntries ({ MidiFilterEntry() });
    // Updated by hand, so the test does not depend on setEntries() sending a change message.
    tab.update();
    EXPECT_EQ (tab.filterContent.getText(), "Filter has 1 Items");

    props.filter.setEntries ({ MidiFilterEntry(), MidiFilterEntry(), MidiFilterEntry() });
    tab.update();
    EXPECT_EQ (tab.filterContent.getText(), "Filter has 3 Items");

    owner.show (nullptr);
    EXPECT_EQ (tab.filterContent.getText(), "Filter has 3 Items") << "the text stays without properties";
}

//==============================================================================
TEST (MidiKeyZoneSection, NoteNames)
{
    // The octave is the note divided by 12, minus 1: 60 / 12 = 5 gives C4, and 127 = 10 * 12 + 7
    // gives G9. Notes between the natural ones are written as sharps, and numbers outside 0 to 127
    // give an empty name.
    const std::pair<int, const char*> cases[] = { { 0, "C-1" }, { 60, "C4" }, { 61, "C#4" }, { 127, "G9" }, { 128, "" }, { -1, "" } };

    for (const auto& [note, name] : cases)
        EXPECT_EQ (MidiKeyZoneTab::getNoteName (note), name) << note;
}

TEST (MidiKeyZoneSection, LearnsEitherBoundFromTheProcessorsMidi)
{
    VmProcessorBase::MidiProperties props;
    MidiKeyZoneTab tab;
    EXPECT_EQ (tab.labelActiveZone.getText(), "G-1 to G9");
    SectionOwner owner (tab, &props);
    EXPECT_EQ (tab.labelActiveZone.getText(), "C-1 - G9");

    // 48 to 72 leaves room on both sides: the test learns 40, which lies below the zone, and later
    // 80, which lies above it.
    props.keyZone.lowerNote = 48;
    props.keyZone.upperNote = 72;

    // Learning the upper bound below the zone moves the lower bound along.
    tab.buttonClicked (&tab.keyZoneEndButton);
    EXPECT_TRUE (tab.keyZoneEndButton.getToggleState());
    EXPECT_EQ (tab.keyZoneEndButton.getButtonText(), "Listening..");
    EXPECT_TRUE (props.learnSender.isListening());

    // As the processor's MIDI processing offers its input: a controller does not end the learn.
    EXPECT_FALSE (props.learnSender.offerMessage (juce::MidiMessage::controllerEvent (1, 7, 100)));
    dispatchMessages();
    EXPECT_EQ (tab.keyZoneEndButton.getButtonText(), "Listening..");

    // Accepting the note and applying it are separate steps, so the test waits for the label. 40
    // becomes the upper bound, and as that is below the lower bound of 48, the lower one follows
    // to 40. 40 = 3 * 12 + 4 is E2.
    EXPECT_TRUE (props.learnSender.offerMessage (noteOn (40)));
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return tab.labelActiveZone.getText() == "E2 - E2"; }, waitMs));
    EXPECT_EQ (props.keyZone.lowerNote.load(), 40);
    EXPECT_EQ (props.keyZone.upperNote.load(), 40);
    EXPECT_FALSE (tab.keyZoneEndButton.getToggleState());
    EXPECT_EQ (tab.keyZoneEndButton.getButtonText(), "Set Upper");

    // The lower bound above the zone, learned from a note-on with velocity 0.
    props.keyZone.lowerNote = 48;
    props.keyZone.upperNote = 72;
    tab.buttonClicked (&tab.keyZoneStartButton);
    EXPECT_EQ (tab.keyZoneStartButton.getButtonText(), "Listening..");
    props.learnSender.offerMessage (noteOn (80, 0));
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return props.keyZone.lowerNote.load() == 80; }, waitMs));
    EXPECT_EQ (props.keyZone.upperNote.load(), 80);
    // The bound is stored before the label changes, since the owner still has to receive a change
    // message and call update(). The remaining messages are dispatched before the text is checked.
    dispatchMessages();
    // 80 = 6 * 12 + 8 is G#5. The upper bound of 72 was pushed up, so that the zone never has its
    // lower end above its upper end.
    EXPECT_EQ (tab.labelActiveZone.getText(), "G#5 - G#5");
    EXPECT_EQ (tab.keyZoneStartButton.getButtonText(), "Set Lower");

    // "Clear" returns the whole range.
    tab.buttonClicked (&tab.keyZoneClearButton);
    // Both bounds are stored by the click itself; the label follows with the change message.
    EXPECT_EQ (props.keyZone.lowerNote.load(), 0);
    EXPECT_EQ (props.keyZone.upperNote.load(), 127);
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return tab.labelActiveZone.getText() == "C-1 - G9"; }, waitMs));
}

TEST (MidiKeyZoneSection, ASecondClickOrTheOtherButtonMovesOrEndsTheLearn)
{
    VmProcessorBase::MidiProperties props;
    MidiKeyZoneTab tab;
    SectionOwner owner (tab, &props);

    tab.buttonClicked (&tab.keyZoneStartButton);
    // The learn sender serves one bound at a time, so clicking the other button takes the learn
    // over and resets the first button.
    tab.buttonClicked (&tab.keyZoneEndButton);
    EXPECT_FALSE (tab.keyZoneStartButton.getToggleState());
    EXPECT_EQ (tab.keyZoneStartButton.getButtonText(), "Set Lower");
    EXPECT_TRUE (tab.keyZoneEndButton.getToggleState());
    EXPECT_EQ (props.learnSender.getLearnMode(), VmProcessorBase::MidiKeyZone::learnUpperNote);

    // The same button again: this ends the learn without changing a bound.
    tab.buttonClicked (&tab.keyZoneEndButton);
    EXPECT_FALSE (tab.keyZoneEndButton.getToggleState());
    EXPECT_EQ (tab.keyZoneEndButton.getButtonText(), "Set Upper");
    EXPECT_FALSE (props.learnSender.isListening());
    // With nobody listening the note is refused, so it cannot alter the zone.
    EXPECT_FALSE (props.learnSender.offerMessage (noteOn (40)));
}

TEST (MidiKeyZoneSection, PointingElsewhereOrGoingAwayStopsTheLearn)
{
    VmProcessorBase::MidiProperties first, second;
    // Section and owner live on the heap so that the test decides when each goes; the section has
    // to be deleted later while it is learning.
    auto tab = std::make_unique<MidiKeyZoneTab>();
    auto owner = std::make_unique<SectionOwner> (*tab, &first);

    tab->buttonClicked (&tab->keyZoneStartButton);
    ASSERT_TRUE (first.keyZone.isLearning());

    // After this the section points to second, yet the learn that has to stop is the one in first,
    // so the section must still reach the properties it started the learn in.
    owner->show (&second);
    EXPECT_FALSE (first.keyZone.isLearning());
    EXPECT_FALSE (first.learnSender.isListening());
    EXPECT_FALSE (tab->keyZoneStartButton.getToggleState()) << "not listening for the new properties";
    EXPECT_EQ (tab->keyZoneStartButton.getButtonText(), "Set Lower");

    // Without properties the buttons are reset as well.
    tab->buttonClicked (&tab->keyZoneEndButton);
    owner->show (nullptr);
    EXPECT_FALSE (second.keyZone.isLearning());
    EXPECT_EQ (tab->keyZoneEndButton.getButtonText(), "Set Upper");

    // The owner's destructor calls show(), which uses the section, so the owner has to go before
    // the section is deleted.
    owner.reset();

    // A section deleted while it listens stops the learn, so the zone keeps no pointer to its button.
    tab->midiProperties = &second;
    // With the owner gone, the test sets the pointer and updates the section by hand.
    tab->update();
    tab->buttonClicked (&tab->keyZoneEndButton);
    ASSERT_TRUE (second.keyZone.isLearning());
    tab.reset();
    EXPECT_FALSE (second.keyZone.isLearning());
    EXPECT_FALSE (second.learnSender.isListening());
}

TEST (MidiKeyZoneSection, CueModeLearnsFromEveryMidiInput)
{
    DataModule::Ptr dataModule (new DataModule());
    // The learn sender of the audio core, separate from the one inside each properties object. In
    // cue mode the section has to use this one.
    auto& shared = dataModule->getAudioCore().getMidiHandler().getLearnSender();

    // A routing cue's copy: no processor offers it MIDI.
    VmProcessorBase::MidiProperties cueCopy;
    MidiKeyZoneTab tab;
    // Cue mode and the data module are set before the owner runs the first update(), so the
    // section already knows where to learn from when it gets its properties.
    tab.cueMode = true;
    tab.dataModule = dataModule.get();
    SectionOwner owner (tab, &cueCopy);

    tab.buttonClicked (&tab.keyZoneStartButton);
    EXPECT_TRUE (shared.isListening());
    EXPECT_FALSE (cueCopy.learnSender.isListening());

    // As an input device hands each message to the learn sender, one of its listeners.
    shared.catchMidiMessage (nullptr, noteOn (36));
    // Just the lower bound was learned, so the upper one stays at 127. 36 = 3 * 12 is C2, which
    // makes the label "C2 - G9".
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return cueCopy.keyZone.lowerNote.load() == 36; }, waitMs));
    dispatchMessages();
    EXPECT_EQ (tab.labelActiveZone.getText(), "C2 - G9");
    EXPECT_FALSE (tab.keyZoneStartButton.getToggleState());

    owner.show (nullptr);
}

//==============================================================================
TEST (MidiModifiersSection, ChannelMenuStoresTheChoiceAndReleasesNotes)
{
    VmProcessorBase::MidiProperties props;
    MidiModifiersTab tab;
    EXPECT_EQ (tab.channelChangeLabel.getText(), "-");
    SectionOwner owner (tab, &props);
    EXPECT_EQ (tab.channelChangeLabel.getText(), "--");

    struct Case { const char* pick; int stored; const char* shown; };
    // "--" is stored as 0 and a channel as its own number. It comes last so that choosing it is a
    // real change, from 16 back to 0.
    const Case cases[] = { { "10", 10, "10" }, { "16", 16, "16" }, { "--", 0, "--" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pick);
        ChangeCounter changes (props);
        // In place before the click, so that the menu finds its answer when it opens.
        widgettest::MenuAnswerer answerer (c.pick);
        tab.mouseDown (miditest::pressOn (tab.channelChangeLabel));
        // Waiting for the value alone could end too early, since the label follows the change
        // message. count is read without being reset, so take() below still reports the one
        // message.
        ASSERT_TRUE (dispatchMessagesUntil ([&] { return props.modifiers.channelChange.load() == c.stored && changes.count > 0; }, waitMs));
        EXPECT_EQ (answerer.menus.size(), 1);
        EXPECT_TRUE (answerer.menus[0].startsWith ("--, 1, 2, 3")) << answerer.menus[0];
        EXPECT_EQ (tab.channelChangeLabel.getText(), c.shown);
        // A held note started on the old channel, while its note-off would leave on the new one.
        // The request makes sure that such notes are ended.
        EXPECT_TRUE (takeNotesOff (props));
        EXPECT_EQ (changes.take(), 1);
    }

    // A menu closed without a choice changes nothing.
    ChangeCounter changes (props);
    // juce::PopupMenu reports 0 when it is dismissed. "--" is stored as 0 too, so its menu entry
    // must use another id to be told apart from no choice.
    tab.channelChosen (0);
    EXPECT_FALSE (takeNotesOff (props));
    EXPECT_EQ (changes.take(), 0);
}

TEST (MidiModifiersSection, TransposeStopsAtFourOctavesEitherWay)
{
    VmProcessorBase::MidiProperties props;
    MidiModifiersTab tab;
    SectionOwner owner (tab, &props);

    struct Case { double set; int stored; };
    // Four octaves are 4 * 12 = 48 semitones, so 60 ends at 48 and -100 at -48. A fraction goes to
    // the nearest whole semitone: -12.4 is stored as -12.
    const Case cases[] = { { 7.0, 7 }, { 60.0, 48 }, { -100.0, -48 }, { -12.4, -12 } };

    for (const auto& c : cases)
    {
        tab.transposeSlider.setValue (c.set, juce::sendNotificationSync);
        EXPECT_EQ (props.modifiers.transpose.load(), c.stored) << c.set;
        // A note-off transposed differently from its note-on would miss the sounding note, so a
        // changed transposition asks for notes off. Taking the request also clears it, so the next
        // case has to raise its own.
        EXPECT_TRUE (takeNotesOff (props)) << c.set;
    }

    // Switching the modifiers releases the notes too.
    tab.buttonClicked (&tab.powerButton);
    EXPECT_TRUE (props.modifiers.enabled.load());
    EXPECT_TRUE (takeNotesOff (props));

    // Shown from the properties without writing them back.
    props.modifiers.transpose = 5;
    tab.update();
    EXPECT_EQ (tab.transposeSlider.getValue(), 5.0);
    // If update() moved the slider with a notification, the value would be written back as though
    // the user had changed it and would release the notes. No request shows that it does not.
    EXPECT_FALSE (takeNotesOff (props));
}
