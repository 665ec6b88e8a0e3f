/*
 * Follows the links of a controller map as they are added, written to a tree, restored, connected
 * when their map becomes active and removed along with their processor. Two processors and two
 * controllers with two controls each let a test see whether a link reached the right pair. A value
 * moved on a control arrives at the processor at once, while a parameter's update is queued and
 * has to be drained before the controls show it. The last tests store a mapping as a preset and
 * apply it to the same or another processor.
 */
#include <gtest/gtest.h>

#include "app/DispatchMessages.h"
#include "controllers/ControllerTestKit.h"

namespace
{
    using namespace controllertest;

    class ControllerMapTest  : public ControllerFixture
    {
    protected:
        ControllerMapTest()
            : first (addProcessor (601)),
              second (addProcessor (602)),
              controllerA (addController (2)),
              controllerB (addController (2))
        {
        }

        // Builds a stored link by hand, so that a test can combine ids which do not belong
        // together. A parent of 0 stands for any controller. The value of maxOut ends up in the
        // Transform child, where it tells apart two links that are otherwise equal.
        static juce::ValueTree link (juce::int64 parent, juce::int64 control, const juce::String& controllable,
                                     int parameter, bool selectMode = false, float maxOut = 1.0f)
        {
            juce::ValueTree transform ("Transform");
            transform.setProperty ("MaxOpValue", maxOut, nullptr);

            return juce::ValueTree ("Assignment", { { "ParentControllerId", parent }, { "ControllerId", control },
                                                    { "ControllableId", controllable }, { "ParameterId", parameter },
                                                    { "selectMode", selectMode } },
                                    { transform });
        }

        static juce::ValueTree mapTree (std::initializer_list<juce::ValueTree> links)
        {
            // The id has its top bit set. Read as a signed 32-bit number it would be -19088744, so
            // it is stored in 64 bits as 4275878552, and a map has to keep it that way when
            // reading and writing.
            return juce::ValueTree ("HardwareCtrlMap", { { "Name", "Stage" }, { "mapId", (juce::int64) 0xfedcba98u } },
                                    { juce::ValueTree ("Assignments", {}, links) });
        }

        KnobProcessor& first;
        KnobProcessor& second;
        RecordingController& controllerA;
        RecordingController& controllerB;
    };

    //==============================================================================
    TEST_F (ControllerMapTest, ATreeRoundTripRestoresEveryLinkWithItsTransform)
    {
        auto& map = *manager().addMap();
        map.setName ("Live");
        // The two links differ in controller, processor and kind of parameter, and one has a
        // changed transform, so a mix-up between them on the way through the tree would show.
        map.addAssignment (&controllerA.control (0), first.getControllableId(), 3)->getTransform().Reverse = true;
        map.addAssignment (&controllerB.control (1), second.getControllableId(), 0x3001);

        juce::ValueTree tree ("HardwareCtrlMap");
        map.writeToTree (tree);
        EXPECT_EQ (tree.getChildWithName ("Assignments").getNumChildren(), 2);

        auto& copy = *manager().addMap();
        // With true the map takes over the stored name and id along with the links. With false, as
        // for `unnamed` further down, it takes the links and keeps its own id.
        copy.restoreFromTree (tree, true);
        EXPECT_EQ (copy.getName(), "Live");
        EXPECT_EQ (copy.getMapId(), map.getMapId());
        ASSERT_EQ (copy.getNumAssignments(), 2);
        EXPECT_EQ (copy.getAssignments()[0]->getControl(), &controllerA.control (0));
        EXPECT_TRUE (copy.getAssignments()[0]->getTransform().Reverse);
        EXPECT_EQ (copy.getAssignments()[1]->getControl(), &controllerB.control (1));
        EXPECT_EQ (copy.getAssignments()[1]->getParameterId(), 0x3001);

        auto& unnamed = *manager().addMap();
        const auto ownId = unnamed.getMapId();
        unnamed.restoreFromTree (tree, false);
        EXPECT_EQ (unnamed.getName(), juce::String());
        EXPECT_EQ (unnamed.getMapId(), ownId);
        EXPECT_EQ (unnamed.getNumAssignments(), 2);
    }

    // Only the active map drives parameters and shows them: another map's links wait, silent, until the
    // map becomes active, whether they were added or restored (a project's other maps, a copy).
    TEST_F (ControllerMapTest, AMapThatIsNotActiveNeitherShowsNorDrivesItsLinksUntilItBecomesActive)
    {
        auto& control = controllerA.control (0);
        // Stored directly, without an update to the controls. The value differs from the 0.9 moved
        // and the 0.5 sent below, so each check can tell where its number came from.
        first.values[3] = 0.25f;
        control.feedback.clear();
        controllerA.mapsChanged.clear();

        auto& other = *manager().addMap();
        ASSERT_NE (other.addAssignment (&control, first.getControllableId(), 3), nullptr);
        EXPECT_NE (other.addAssignment (&control, first.getControllableId(), 3), nullptr) << "the same link again";

        juce::ValueTree tree ("HardwareCtrlMap");
        other.writeToTree (tree);
        // A second inactive map with the same link, this time filled by a restore. If restoring
        // connected the link, the control would have a listener.
        manager().addMap()->restoreFromTree (tree, false);

        EXPECT_EQ (control.getNumControlListeners(), 0);
        control.setValueFromInput (0.9f);
        // This sends 0.5 to the controls but does not store it in the processor. The 0.25 shown on
        // activation is therefore read from the parameter itself and is not a leftover of this
        // update.
        first.sendUpdateToControlls (3, 0.5f);
        drainFeedback();

        EXPECT_EQ (first.values[3], 0.25f) << "driven by a map that is not active";
        EXPECT_TRUE (control.feedback.empty());
        EXPECT_TRUE (controllerA.texts.isEmpty());
        EXPECT_EQ (controllerA.assignmentChanges, 0);

        manager().setActiveMap (&other);
        EXPECT_EQ (control.feedback, std::vector<float> { 0.25f }) << "shown once as its map becomes active";
        EXPECT_EQ (controllerA.mapsChanged, std::vector<ControllerMap*> { &other });
        EXPECT_EQ (controllerA.assignmentChanges, 0) << "the map change names the controls";

        control.setValueFromInput (0.9f);
        // The link has an unchanged transform, so the control's 0.9 arrives as 0.9 now that its
        // map is active.
        EXPECT_FLOAT_EQ (first.values[3], 0.9f);
    }

    TEST_F (ControllerMapTest, StoredLinksFindTheirControlByControllerAndControlIds)
    {
        const auto a = (juce::int64) controllerA.getUid();
        const auto controlB0 = (juce::int64) controllerB.control (0).getId();
        const auto id = first.getControllableId();

        auto& map = *manager().addMap();
        // Two of the five links remain. The one to parameter 2 finds its control in the other
        // controller, and the two for parameter 4 become one assignment whose limit goes from 0.5
        // to 0.25.
        map.restoreFromTree (mapTree ({ link (a, controlB0, id, 1),                   // control of another controller: dropped
                                        link (0, controlB0, id, 2),                   // any controller
                                        link (a, controllerA.control (1).getId(), "Processor999", 3, true),  // no controllable
                                        link (a, controllerA.control (1).getId(), id, 4, false, 0.5f),
                                        link (a, controllerA.control (1).getId(), id, 4, false, 0.25f) }),  // twice: the second transform
                             true);

        EXPECT_EQ (map.getName(), "Stage");
        EXPECT_EQ (map.getMapId(), 0xfedcba98u);
        ASSERT_EQ (map.getNumAssignments(), 2);
        EXPECT_EQ (map.getAssignments()[0]->getControl(), &controllerB.control (0));
        EXPECT_EQ (map.getAssignments()[0]->getParameterId(), 2);
        EXPECT_EQ (map.getAssignments()[1]->getTransform().MaxOpValue, 0.25f);
        EXPECT_TRUE (map.getSelectMode ("Processor999")) << "the flag survives the dropped link";
        EXPECT_FALSE (map.getSelectMode (id));

        juce::ValueTree written ("HardwareCtrlMap");
        map.writeToTree (written);
        EXPECT_EQ ((juce::int64) written["mapId"], (juce::int64) 0xfedcba98u) << "written without sign";
    }

    TEST_F (ControllerMapTest, AddingAnExistingLinkResendsItsValueAndChangesNothingElse)
    {
        auto& map = activeMap();
        auto* assignment = map.addAssignment (&controllerA.control (0), first.getControllableId(), 7);
        ASSERT_NE (assignment, nullptr);
        // A link to a controllable that does not exist is refused with null, and the count of 1
        // further down shows that nothing was added for it.
        EXPECT_EQ (map.addAssignment (&controllerA.control (0), "Processor12345", 7), nullptr);

        controllerA.control (0).feedback.clear();
        // The existing assignment is returned, so a caller can go on to set up its transform
        // without asking whether the link is new.
        EXPECT_EQ (map.addAssignment (&controllerA.control (0), first.getControllableId(), 7), assignment);
        EXPECT_EQ (map.getNumAssignments(), 1);
        EXPECT_EQ (controllerA.control (0).feedback.size(), 1u);
    }

    TEST_F (ControllerMapTest, DeletingAControllableRemovesItsAssignmentsFromEveryMapUnlessAnotherAnswersToItsId)
    {
        auto& other = *manager().addMap();
        activeMap().addAssignment (&controllerA.control (0), first.getControllableId(), 1);
        other.addAssignment (&controllerA.control (1), first.getControllableId(), 2);
        activeMap().addAssignment (&controllerA.control (1), second.getControllableId(), 1);

        // The inactive map has to drop its link too, or it would keep naming a processor that is
        // gone. The link of `second` uses the same parameter id 1 and stays, because the match is
        // made on the controllable.
        deleteProcessor (first);
        EXPECT_EQ (activeMap().getNumAssignments(), 1);
        EXPECT_EQ (other.getNumAssignments(), 0);

        // A replacement listed under the same id keeps the assignments; they no longer reach the old one.
        auto* kept = activeMap().getAssignments()[0];
        // This is `second`, the processor added last. Holding it here keeps the object alive past
        // deleteProcessor(), so that the replacement is already listed under 602 when old.reset()
        // lets go of the old one. In another order the id would have no owner and the assignment
        // would be removed.
        auto old = processors.back();
        deleteProcessor (second);
        auto& replacement = addProcessor (602);
        old.reset();
        ASSERT_EQ (activeMap().getNumAssignments(), 1);
        // The assignment survives without a target and does not attach itself to the replacement.
        // Moving the control and sending the current value both have to cope with that null.
        EXPECT_EQ (kept->getControllable(), nullptr);
        controllerA.control (1).setValueFromInput (0.5f);
        kept->sendCurrentValue (nullptr);
        EXPECT_TRUE (replacement.received.empty());
    }

    TEST_F (ControllerMapTest, DisconnectedAssignmentsCarryNothingUntilTheMapIsActiveAgain)
    {
        auto& live = activeMap();
        live.addAssignment (&controllerA.control (0), first.getControllableId(), 1);
        auto& other = *manager().addMap();
        other.addAssignment (&controllerA.control (0), first.getControllableId(), 2);
        // This map has not been active, so it has no connection to drop. The call must leave alone
        // the live map's link, which uses the same control.
        other.disconnectAssignments();

        controllerA.control (0).setValueFromInput (0.4f);
        // One entry shows that the move went through the active map's link to parameter 1 and not
        // also to parameter 2.
        EXPECT_EQ (first.received, (std::vector<std::pair<int, float>> { { 1, 0.4f } }));

        manager().setActiveMap (&other);
        controllerA.control (0).setValueFromInput (0.6f);
        EXPECT_EQ (first.received.back(), (std::pair<int, float> { 2, 0.6f }));
        // A third entry, parameter 1 at 0.6, would mean that the former map was still connected
        // after the switch.
        EXPECT_EQ (first.received.size(), 2u);
        EXPECT_EQ (controllerA.mapsChanged.back(), &other);
        // This controller has no control linked in the map and is told of the change all the same.
        EXPECT_EQ (controllerB.mapsChanged.back(), &other);
    }

    // A map read from a file may hold transform numbers no editor makes: text reads "nan" and "inf" as
    // numbers. Those keep the transform's own value, so a control moved to the top still gives the gain
    // the top of its range, not a number that silences or blows up the audio.
    TEST_F (ControllerMapTest, TransformNumbersThatAreNotFiniteKeepTheTransformsOwnValues)
    {
        const auto a = (juce::int64) controllerA.getUid();
        const auto control = (juce::int64) controllerA.control (0).getId();
        const auto id = first.getControllableId();
        const auto inf = std::numeric_limits<double>::infinity();

        for (const auto* property : { "MaxOpValue", "MinOpValue", "MaxInpValue", "MinInpValue" })
        {
            // 1.0e300 is a finite double but far beyond the range of a float, about 3.4e38. A test
            // for finiteness made on the double alone would let it through.
            for (const auto stored : { std::numeric_limits<double>::quiet_NaN(), inf, -inf, 1.0e300, -1.0e300 })
            {
                auto tree = mapTree ({ link (a, control, id, VmProcessorBase::inputGainControl) });
                // For MaxOpValue this replaces the 1.0 written by link(); for the other three
                // names it adds a property the tree did not have.
                tree.getChildWithName ("Assignments").getChild (0).getChildWithName ("Transform").setProperty (property, stored, nullptr);

                // Removes the link of the previous pass, so that the restore builds a new
                // assignment with a fresh transform instead of updating one that has already taken
                // in other numbers.
                activeMap().removeAssignmentsForControllable (id);
                activeMap().restoreFromTree (tree, false);
                ASSERT_EQ (activeMap().getNumAssignments(), 1) << property << " " << stored;

                for (const auto value : { 1.0f, 0.5f })
                {
                    // Puts the gain at 1, a value neither expected result has, so a move that
                    // failed to arrive cannot pass on the gain left by the pass before.
                    first.setInputGain (1.0f, false);
                    controllerA.control (0).setValueFromInput (value);
                    // The control's range covers a gain of 0 to 4: fully up gives 4, halfway gives
                    // 2. The halfway value also catches a wrong lower limit, which the top
                    // position alone might not reveal.
                    EXPECT_EQ (first.getInputGain(), value * 4.0f) << property << " " << stored << " " << value;
                }
            }
        }
    }

    //==============================================================================
    class MapPresetTest  : public ControllerMapTest
    {
    protected:
        // Stores the two links of `first` as a preset of controllerA. The entries are written by
        // the assignments themselves, so they come from `first`, and applying the preset has to
        // direct them to whichever controllable is current.
        MapPresetTest()
        {
            auto& map = activeMap();
            map.addAssignment (&controllerA.control (0), first.getControllableId(), 1);
            // Toggle marks the second link, so that a test can see whether the transform travels
            // with the preset and not just the control and parameter.
            map.addAssignment (&controllerA.control (1), first.getControllableId(), 2)->getTransform().Toggle = true;

            auto preset = std::make_unique<MapPreset>();
            preset->name = "Two knobs";
            preset->typeId = "Knobs";
            preset->controllerId = controllerA.getUid();
            preset->presetTree = juce::ValueTree ("ControllerMapPreset");
            juce::ValueTree links ("Assignments");

            for (auto* assignment : map.getAssignmentsForControllable (first.getControllableId()))
            {
                juce::ValueTree entry ("Assignment");
                assignment->writeToTree (entry);
                links.appendChild (entry, nullptr);
            }

            preset->presetTree.appendChild (links, nullptr);
            // The list takes ownership, so `preset` is empty after this call. It becomes row 0,
            // the index the tests pass to applyPreset().
            controllerA.getMapPresets().presets.add (std::move (preset));
        }

        ControllerMapPresetList& presets()     { return controllerA.getMapPresets(); }
    };

    TEST_F (MapPresetTest, APresetGivesAnotherControllableOfItsTypeTheSameMapping)
    {
        // The id says where the mapping goes and the type decides whether the preset fits. They
        // are separate fields, so both have to be set before the preset is applied.
        presets().currentControllableId = second.getControllableId();
        presets().currentControllableType = "Knobs";
        EXPECT_TRUE (presets().fitsCurrentControllable (0));
        EXPECT_TRUE (presets().applyPreset (0));

        const auto applied = activeMap().getAssignmentsForControllable (second.getControllableId());
        ASSERT_EQ (applied.size(), 2);
        // Both links belong to the preset's controller and keep their order: control 0 comes
        // first, and parameter 2 with its Toggle second.
        EXPECT_EQ (applied[0]->getControl(), &controllerA.control (0));
        EXPECT_EQ (applied[1]->getParameterId(), 2);
        EXPECT_TRUE (applied[1]->getTransform().Toggle);
        EXPECT_EQ (activeMap().getAssignmentsForControllable (first.getControllableId()).size(), 2) << "the source keeps its own";
    }

    TEST_F (MapPresetTest, APresetOfAnotherTypeClearsTheMappingAndAddsNone)
    {
        first.type = "Other";
        presets().currentControllableId = first.getControllableId();
        presets().currentControllableType = "Other";
        // Counts the change messages of the active map, which tells a call that did nothing from
        // one that removed links.
        velmora::test::ChangeCounter changes (activeMap());

        // Nothing happens without a row or a controllable.
        EXPECT_FALSE (presets().applyPreset (1)) << "no such row";
        presets().currentControllableId = "Processor4711";
        EXPECT_FALSE (presets().applyPreset (0)) << "no such controllable";
        EXPECT_EQ (activeMap().getAssignmentsForControllable (first.getControllableId()).size(), 2);
        // Reads the count for the two refused calls. Whatever the counter reports further down
        // then belongs to the call made after this point.
        EXPECT_EQ (changes.take(), 0);

        presets().currentControllableId = first.getControllableId();
        EXPECT_FALSE (presets().fitsCurrentControllable (0));
        // The result is false here as well, but this call has an effect: the controllable exists,
        // so its two links are removed before the preset turns out not to fit. A caller cannot
        // take false to mean that the map is unchanged.
        EXPECT_FALSE (presets().applyPreset (0));
        EXPECT_TRUE (activeMap().getAssignmentsForControllable (first.getControllableId()).isEmpty());
        // Two links were removed, but the listeners are told once.
        EXPECT_EQ (changes.take(), 1);
    }

    TEST_F (MapPresetTest, APresetEntryWhoseControlHasGoneIsSkipped)
    {
        // The preset was stored by the constructor, so its entry for parameter 1 now names a
        // control the controller no longer has.
        controllerA.removeControl (&controllerA.control (0));
        presets().currentControllableId = second.getControllableId();
        // The result is true although one entry was skipped: it says that the preset was applied,
        // not that all of its links could be made.
        EXPECT_TRUE (presets().applyPreset (0));

        const auto applied = activeMap().getAssignmentsForControllable (second.getControllableId());
        ASSERT_EQ (applied.size(), 1);
        EXPECT_EQ (applied[0]->getParameterId(), 2);
    }
}
