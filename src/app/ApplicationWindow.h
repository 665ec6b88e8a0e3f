#pragma once

#include "ui/panels/MainWindow.h"
#include "app/DataModule.h"

class ApiController;
class AudioDeviceNoticeWindow;
class UiComponent;

/**
    The program's only top-level document window. Its constructor is the second half of start-up: it
    opens the settings file and keeps the crash bookkeeping in it, builds the data module, the facade and
    the main component, restores the window and the stored key commands, and on a first run asks once
    about plug-in images. Commands go through it to the main component; its close button asks to quit.
*/
class ApplicationWindow  : public MainWindow,
                           public juce::ApplicationCommandTarget
{
public:
    ApplicationWindow();
    ~ApplicationWindow() override;

    DataModule::Ptr getDataModule() const noexcept { return dataModule; }
    UiComponent* getMainComponent() const noexcept { return mainComponent; }

    /** Stores the window's place and size and whether it is full screen in the per-user settings, for
        the next start, and asks the application to quit. Only this stores them: a quit by the keyboard
        or the menu keeps what the last close button stored. The "Exit" command comes here too.
    */
    void closeButtonPressed() override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>&) override;
    void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override;
    bool perform (const InvocationInfo&) override;

private:
    static void openSettings();
    static void keepCrashBookkeeping();
    void maybeAskAboutPluginThumbnails();

    DataModule::Ptr dataModule;
    std::unique_ptr<ApiController> facade;
    UiComponent* mainComponent = nullptr;
    std::unique_ptr<AudioDeviceNoticeWindow> deviceNotice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ApplicationWindow)
};
