#pragma once

#include "app/DataModule.h"
#include "app/DispatchMessages.h"
#include "controllers/ControllerManager.h"
#include "processors/ProcessorManager.h"
#include "processors/TestProcessor.h"

#include <functional>
#include <map>

namespace controllertest
{
    /** A control that records the feedback values its device would be sent. */
    class RecordingControl  : public VmControl
    {
    public:
        using VmControl::VmControl;

        void setFeedbackValue (float& value) override
        {
            feedback.push_back (value);

            if (onFeedback != nullptr)
                onFeedback();
        }

        std::vector<float> feedback;
        std::function<void()> onFeedback;
    };

    /** The least controller kind: recording controls, and a record of what it was told. */
    class RecordingController  : public VmController
    {
    public:
        static inline const juce::String typeName { "Midi Controller" };

        explicit RecordingController (DataModule* dm) : VmController (dm) {}

        juce::String getTypeName() override                  { return typeName; }
        juce::String getShortTypeName() override             { return "MIDI"; }
        void sendValueToControl (VmControl&, float&) override {}

        using VmController::addControl;

        VmControl* addControl (int style) override
        {
            auto* control = addControl (std::make_unique<RecordingControl> (*this));
            control->controlStyle = style;
            return control;
        }

        RecordingControl& control (int index)                { return *static_cast<RecordingControl*> (getControls()[index]); }

        void controlValueTextChanged (VmControl&, const juce::String& text) override  { texts.add (text); }
        void controlAssignmentChanged (VmControl&) override  { ++assignmentChanges; }
        void controllerMapChanged (ControllerMap* map) override  { mapsChanged.push_back (map); }
        void touchAndTurnTargetChanged (const juce::String& n) override  { touchAndTurnNames.add (n); }
        void sendPing() override                             { ++pings; }

        juce::StringArray texts, touchAndTurnNames;
        std::vector<ControllerMap*> mapsChanged;
        int assignmentChanges = 0;
        int pings = 0;
    };

    /** A processor with continuous parameters below the processor states: each parameter keeps the value
        the controller gave it, through the assignment's transform, and reports it back with the source. */
    class KnobProcessor  : public processortest::TestProcessor
    {
    public:
        using TestProcessor::TestProcessor;

        bool setParameterFromController (int id, ControllerTransformOptions& options, VmControl* source, float value) override
        {
            if (id >= 0x3000)
                return TestProcessor::setParameterFromController (id, options, source, value);

            if (options.selectMode && ! isSelected())
                return true;

            values[id] = options.processValue (value, values[id]);
            received.push_back ({ id, values[id] });
            sendUpdateToControlls (id, values[id], source);
            return true;
        }

        float getParameterValue (int id) override
        {
            return id >= 0x3000 ? TestProcessor::getParameterValue (id) : values[id];
        }

        juce::String getParameterText (int id, float value) override
        {
            TestProcessor::getParameterText (id, value);
            return id >= 0x3000 ? juce::String() : "P" + juce::String (id) + "=" + juce::String (value, 3);
        }

        juce::String getParameterShortName (int id) override
        {
            return id >= 0x3000 ? TestProcessor::getParameterShortName (id) : "Knob" + juce::String (id);
        }

        juce::String getControllableType() override         { return type; }

        std::map<int, float> values;
        std::vector<std::pair<int, float>> received;
        juce::String type { "Knobs" };
    };

    /** One data module for the controller tests, with a recording controller kind and processors that the
        manager finds by id. Each test starts from a cleared manager. */
    class ControllerFixture  : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            dataModule = new DataModule();
            dataModule->getControllerManager().registerControllerKind (RecordingController::typeName, [] (DataModule& dm)
            {
                return std::make_unique<RecordingController> (&dm);
            });
        }

        static void TearDownTestSuite()                     { dataModule = nullptr; }

        ControllerFixture()                                 { manager().clear(); }

        ~ControllerFixture() override
        {
            // A project read holds the controllers' feedback until a message it posted has run.
            velmora::test::deliverPendingMessages();

            for (auto& p : processors)
                processorManager().processorRemoved (*p);

            manager().clear();
        }

        static DataModule& getDataModule()                  { return *dataModule; }
        static ControllerManager& manager()                 { return dataModule->getControllerManager(); }
        static ProcessorManager& processorManager()         { return dataModule->getProcessorManager(); }
        static ControllerMap& activeMap()                   { return *manager().getActiveMap(); }

        /** A processor the manager finds under "Processor" + uid. */
        KnobProcessor& addProcessor (juce::uint32 uid)
        {
            auto p = std::make_shared<KnobProcessor> (getDataModule(), uid);
            processors.push_back (p);
            processorManager().processorAdded (p);
            return *p;
        }

        /** Unlists the processor and deletes it, as closing it does. */
        void deleteProcessor (KnobProcessor& processor)
        {
            for (auto it = processors.begin(); it != processors.end(); ++it)
            {
                if (it->get() == &processor)
                {
                    processorManager().processorRemoved (processor);
                    processors.erase (it);
                    return;
                }
            }
        }

        RecordingController& addController (int numControls = 1)
        {
            auto* controller = static_cast<RecordingController*> (manager().addController (std::make_unique<RecordingController> (dataModule.get())));

            for (int i = 0; i < numControls; ++i)
                controller->addControl (VmControl::knob);

            return *controller;
        }

        /** Hands on the feedback the processors have queued, as the message thread does. */
        void drainFeedback()
        {
            for (auto& p : processors)
                while (p->handleQueuedUpdate()) {}
        }

        static inline DataModule::Ptr dataModule;
        std::vector<std::shared_ptr<KnobProcessor>> processors;
    };
}
