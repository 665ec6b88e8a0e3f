#include "ui/options/AudioMidiOptionsWindow.h"
#include "app/DataModule.h"
#include "engine/AudioCore.h"
#include "ui/options/AudioChannelOptionsComp.h"
#include "ui/options/AudioHardwareOptionsComp.h"
#include "ui/options/MidiOptionsComponent.h"
#include "ui/options/PerformanceMonitor.h"
#include "ui/options/TimeCodeInputTab.h"
#include "ui/shell/DialogHelpers.h"

AudioMidiOptionsWindow::AudioMidiOptionsWindow (DataModule& dm)
    : dataModule (dm)
{
    tabbedComponent->setTabBarDepth (pageTabBarDepth);
    addPage ("Audio Device Settings", new AudioHardwareOptionsComp (dataModule));
    addPage ("Audio Inputs & Outputs", new AudioChannelOptionsComp (dataModule.getAudioCore()));
    addPage ("MIDI Devices", new MidiOptionsComponent (dataModule.getAudioCore().getMidiHandler()));
    addPage ("Performance Options", new PerformanceMonitor (dataModule, true));
    addPage ("Timecode Options", new TimeCodeInputTab (dataModule));
    tabbedComponent->setCurrentTabIndex (0);
    setSize (860, 700);
}

AudioMidiOptionsWindow::~AudioMidiOptionsWindow()
{
    dataModule.getAudioCore().saveAudioMidiSettings();
}

juce::DialogWindow* AudioMidiOptionsWindow::launch (DataModule& dm, juce::Component* centreAround)
{
    return launchDialogAsync (title, std::make_unique<AudioMidiOptionsWindow> (dm), true, centreAround);
}
