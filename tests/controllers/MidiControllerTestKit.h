#pragma once

#include "controllers/ControllerTestKit.h"
#include "controllers/MackieMCU.h"
#include "controllers/MidiController.h"
#include "engine/AudioCore.h"
#include "engine/MidiHandler.h"
#include "engine/MidiOutputDevice.h"

#include <gtest/gtest.h>

namespace controllertest
{
    using Bytes = std::vector<int>;

    inline Bytes bytesOf (const juce::MidiMessage& m)
    {
        return Bytes (m.getRawData(), m.getRawData() + m.getRawDataSize());
    }

    /** The bytes of a system exclusive display write: header, 12, offset, the text, F7. */
    inline Bytes lcdWrite (int offset, const juce::String& text)
    {
        Bytes bytes { 0xf0, 0x00, 0x00, 0x66, 0x14, 0x12, offset };

        for (auto c : text)
            bytes.push_back ((int) c);

        bytes.push_back (0xf7);
        return bytes;
    }

    /** What a Mackie Control surface is sent whenever its output is set. */
    inline const std::vector<Bytes> mackieGreeting {
        { 0xf0, 0x00, 0x00, 0x66, 0x14, 0x03, 0x00, 0xf7 },
        { 0xf0, 0x00, 0x00, 0x66, 0x14, 0x08, 0x00, 0xf7 },
        { 0xf0, 0x00, 0x00, 0x66, 0x14, 0x61, 0xf7 },
        { 0xf0, 0x00, 0x00, 0x66, 0x14, 0x62, 0xf7 },
    };

    /** Keeps the shaped values a control hands to its listeners. */
    struct ValueRecorder  : public ControlListener
    {
        void controlValueChanged (VmControl&, float value) override    { values.push_back (value); }
        juce::String getAssignedParameterName() override                { return {}; }

        std::vector<float> values;
    };

    /** The real MIDI controller kinds on the controller tests' data module, with two MIDI inputs and two
        outputs ("In 10", "Out 64" and so on) that have no ports: nothing drains the outputs' queues, so
        the test reads what a controller queued for them. Controllers are made with their timers
        stopped; the tests run their ticks by calling timerCallback. */
    class MidiControllerFixture  : public ControllerFixture
    {
    protected:
        static void SetUpTestSuite()
        {
            ControllerFixture::SetUpTestSuite();
            manager().registerControllerKind (MidiController::typeName, [] (DataModule& dm)
            {
                return std::make_unique<MidiController> (&dm);
            });
        }

        MidiControllerFixture()
        {
            for (int id : { 10, 11 })
                if (handler().getInputDeviceById (id) == nullptr)
                    handler().addInputDevice (-1, id, "In " + juce::String (id), true);

            for (int id : { 64, 65 })
                if (handler().getOutputDeviceById (id) == nullptr)
                    handler().addOutputDevice (-1, id, "Out " + juce::String (id), true);

            takeSent (64);
            takeSent (65);
        }

        static MidiHandler& handler()       { return getDataModule().getAudioCore().getMidiHandler(); }

        template <typename Kind = MidiController>
        Kind& addMidiController()
        {
            auto* controller = static_cast<Kind*> (manager().addController (std::make_unique<Kind> (&getDataModule())));
            controller->stopTimer();
            return *controller;
        }

        static MidiControl& midiControl (VmController& controller, int index)
        {
            return *static_cast<MidiControl*> (controller.getControls()[index]);
        }

        /** A control of the given style that has learned the message. */
        static MidiControl& addLearned (MidiController& controller, int style, const juce::MidiMessage& learned)
        {
            auto& control = *static_cast<MidiControl*> (controller.addControl (style));
            control.learnMessage (learned);
            return control;
        }

        /** What the controller queued for the output device since the last call. */
        static std::vector<Bytes> takeSent (int outputId)
        {
            std::vector<Bytes> sent;
            auto& fifo = handler().getOutputDeviceById (outputId)->getAuxMidiFifo();
            juce::MidiMessage m;

            while (fifo.getNumWaiting() > 0 && fifo.pop (m))
                sent.push_back (bytesOf (m));

            return sent;
        }

        /** Hands the message in as the MIDI thread does and runs one timer tick. */
        static void receive (MidiController& controller, const juce::MidiMessage& m)
        {
            controller.handleIncomingMidiMessage (nullptr, m);
            controller.timerCallback();
        }
    };
}
