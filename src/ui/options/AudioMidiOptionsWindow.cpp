#include "ui/options/AudioMidiOptionsWindow.h"
#include "app/DataModule.h"
#include "engine/AudioCore.h"
#include "ui/options/AudioHardwareOptionsComp.h"
#include "ui/shell/DialogHelpers.h"

AudioMidiOptionsWindow::AudioMidiOptionsWindow (DataModule& dm)
    : dataModule (dm)
{
    tabbedComponent->setTabBarDepth (pageTabBarDepth);
    addPage ("Audio Device Settings", new AudioHardwareOptionsComp (dataModule));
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
