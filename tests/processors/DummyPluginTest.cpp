/*
 * Checks the placeholder that takes the place of a plug-in that could not be loaded: it must hand
 * back the state and description it was given, leave audio and MIDI alone and say in its editor
 * what is missing. Each test makes its own placeholder from the same description, so the tests
 * share no state.
 */
#include <gtest/gtest.h>

#include "processors/DummyPlugin.h"

namespace
{
    juce::PluginDescription missingVst3Reverb()
    {
        // uniqueId and deprecatedUid differ, so mixing them up would show when descriptions are
        // compared.
        juce::PluginDescription d;
        d.name = "Reverb";
        d.descriptiveName = "Reverb";
        d.pluginFormatName = "VST3";
        d.fileOrIdentifier = "/plugins/Reverb.vst3";
        d.uniqueId = 99;
        d.deprecatedUid = 12;
        d.isInstrument = true;
        return d;
    }

    TEST (DummyPlugin, KeepsTheStateItWasGivenUntilAnEmptyOneClearsIt)
    {
        DummyPlugin placeholder (missingVst3Reverb());
        // The size is given because the data starts with a zero byte: code treating it as a C
        // string would keep 0 of the 7 bytes.
        const juce::MemoryBlock state ("\0state\xff", 7);
        placeholder.setStateInformation (state.getData(), (int) state.getSize());

        // Filled beforehand to show that reading replaces the content: appending would give 11 + 7
        // = 18 bytes.
        juce::MemoryBlock read ("old content", 11);
        placeholder.getStateInformation (read);
        EXPECT_EQ (read, state);

        placeholder.setStateInformation (nullptr, 0);
        placeholder.getStateInformation (read);
        EXPECT_EQ (read.getSize(), 0u);
    }

    TEST (DummyPlugin, ReportsTheMissingPluginsDescription)
    {
        DummyPlugin placeholder (missingVst3Reverb());

        const auto described = placeholder.getPluginDescription();
        EXPECT_TRUE (described.isDuplicateOf (missingVst3Reverb()));
        EXPECT_EQ (described.createIdentifierString(), missingVst3Reverb().createIdentifierString());
        // isDuplicateOf does not compare isInstrument, so it is checked by itself.
        EXPECT_TRUE (described.isInstrument);
        EXPECT_EQ (placeholder.getLatencySamples(), 0);
        EXPECT_TRUE (placeholder.getParameters().isEmpty());
    }

    TEST (DummyPlugin, PassesAudioAndMidiUnchanged)
    {
        DummyPlugin placeholder (missingVst3Reverb());
        juce::AudioBuffer<float> buffer (2, 16);
        buffer.setSample (1, 3, 0.7f);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (2, 64, 0.5f), 4);

        placeholder.processBlock (buffer, midi);

        EXPECT_FLOAT_EQ (buffer.getSample (1, 3), 0.7f);
        // Stops the test here if the event is gone, as the next line dereferences the first one.
        ASSERT_EQ (midi.getNumEvents(), 1);
        EXPECT_EQ ((*midi.begin()).getMessage().getNoteNumber(), 64);
    }

    TEST (DummyPlugin, ItsEditorNamesTheMissingPlugin)
    {
        DummyPlugin placeholder (missingVst3Reverb());
        std::unique_ptr<juce::AudioProcessorEditor> editor (placeholder.createEditorIfNeeded());
        auto* page = dynamic_cast<DummyPlugin::DummyPluginUi*> (editor.get());
        ASSERT_NE (page, nullptr);

        EXPECT_EQ (page->getWidth(), 400);
        EXPECT_EQ (page->getHeight(), 300);
        EXPECT_EQ (page->getDescriptionLine(),
                   "The plugin Reverb (VST3) could not be loaded, \nand this placeholder has been added in it's place");
        EXPECT_TRUE (page->getHelpText().endsWith ("select the new plugin type"));

        // Drawing it must not fail; the page is black with white text.
        auto image = page->createComponentSnapshot (page->getLocalBounds());
        EXPECT_EQ (image.getPixelAt (2, 2), juce::Colours::black);

        // Deletes the editor while the placeholder still exists; page dangles from here on.
        editor.reset();
        EXPECT_EQ (placeholder.getActiveEditor(), nullptr);
    }
}
