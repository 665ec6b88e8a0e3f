#include "app/ApplicationWindow.h"
#include "app/ApiController.h"
#include "app/AppGlobals.h"
#include "app/KeyMappingsFile.h"
#include "app/ProjectManager.h"
#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "controllers/GlobalOscController.h"
#include "engine/AudioCore.h"
#include "ui/look/WorkAreaFit.h"
#include "ui/shell/ApplicationCommandTable.h"
#include "ui/shell/AudioDeviceNoticeWindow.h"
#include "ui/shell/UiComponent.h"

namespace
{
    constexpr int currentSettingsVersion = 57;

    const char* const thumbnailQuestion = "Velmora can create small images of your plugins so they are easier to recognise in the plugin menu.\n\n"
                                          "Would you also like to help improve the shared image database by anonymously contributing these "
                                          "images? No personal data is collected, and you can change this any time in the options.";
}

ApplicationWindow::ApplicationWindow()
    : MainWindow ("Velmora", juce::Colours::lightgrey, juce::DocumentWindow::allButtons, true)
{
    setResizable (true, false);
    getProperties().set ("window-id", "MainWindow");

    openSettings();
    keepCrashBookkeeping();

    dataModule = new DataModule();
    facade = std::make_unique<ApiController> (dataModule);
    apiController = facade.get();

    mainComponent = new UiComponent (dataModule);
    setContentOwned (mainComponent, true);
    setMenuBarModel (mainComponent);

    // A first start centres the window around the main component's own size; a stored state overrides it.
    auto storedState = appSettings->getValue (SettingsKeys::mainWindowStateString);
    centreWithSize (getWidth(), getHeight());
    restoreWindowStateFromString (storedState);
    // A state stored on a larger screen may not fit this one.
    WorkAreaFit::fitOnScreen (*this);
    setVisible (true);

    // The main component has registered its own commands while it was built.
    commandManager->registerAllCommandsForTarget (this);
    commandManager->setFirstCommandTarget (this);
    addKeyListener (commandManager->getKeyMappings());
    KeyMappingsFile::restore (*commandManager->getKeyMappings());

    dataModule->getProjectManager().resetToEmptyProject();
    dataModule->getAudioCore().startAudioEngine();

    // Every command is registered by now; OSC reaches each one at its own address.
    dataModule->getGlobalOscController().commandAddresses = GlobalOscController::createOscCommandAddresses (*commandManager);

    switchFullScreen (appSettings->getBoolValue (SettingsKeys::mainWindowFullScreen, false));

    // After the main window, so that a device missing at start-up is named in front of it.
    deviceNotice = std::make_unique<AudioDeviceNoticeWindow> (dataModule->getAudioCore().deviceNotice);

    if (storedState.isEmpty())
        maybeAskAboutPluginThumbnails();
}

ApplicationWindow::~ApplicationWindow()
{
    // Listeners destroyed from here on find no facade and skip their removal from managers that are
    // going away with the data module.
    apiController = nullptr;
    deviceNotice = nullptr;

    setMenuBarModel (nullptr);
    facade.reset();
    dataModule = nullptr;
    // The base class deletes the main component, which releases the last reference to the data module.
}

void ApplicationWindow::openSettings()
{
    // The application may have opened them already, to look whether more instances may run.
    if (appSettings == nullptr)
        appSettings = openSettingsFile().release();
}

void ApplicationWindow::keepCrashBookkeeping()
{
    auto& settings = *appSettings;

    if (settings.getIntValue ("AppVerionNumber", -1) < currentSettingsVersion)
    {
        settings.setValue ("CrashCounter", juce::var());
        settings.setValue ("AppVerionNumber", currentSettingsVersion);
    }

    // Still "running" means the previous run never reached its quit.
    if (settings.getBoolValue ("APPRUNNING", false))
    {
        settings.setValue ("CrashCounter", settings.getIntValue ("CrashCounter", 0) + 1);

        // A project that crashed the program while loading must not be reopened automatically.
        if (settings.getBoolValue (SettingsKeys::projectLoading, false))
        {
            settings.setValue (SettingsKeys::openProjectOnStartup, false);
            settings.saveIfNeeded();
        }
    }

    settings.setValue ("APPRUNNING", true);
    settings.save();
}

void ApplicationWindow::maybeAskAboutPluginThumbnails()
{
    auto& settings = *appSettings;

    if (settings.getBoolValue (SettingsKeys::askedAboutPluginThumnails, false)
         || settings.containsKey (SettingsKeys::createPluginThumnails))
        return;

    // Marked before the box shows, so that quitting with the box open does not ask again.
    settings.setValue (SettingsKeys::askedAboutPluginThumnails, true);
    settings.saveIfNeeded();

    auto onAnswer = [] (int result)
    {
        if (appSettings == nullptr)
            return;

        appSettings->setValue (SettingsKeys::createPluginThumnails, result == 1 || result == 2);
        appSettings->setValue (SettingsKeys::uploadPluginThumnails, result == 1);
        appSettings->saveIfNeeded();
    };

    // The buttons answer 1, 2 and 0, in their order.
    juce::AlertWindow::showAsync (juce::MessageBoxOptions().withIconType (juce::MessageBoxIconType::QuestionIcon)
                                      .withTitle ("Plugin Images")
                                      .withMessage (thumbnailQuestion)
                                      .withButton ("Create and contribute").withButton ("Create only").withButton ("No thanks"),
                                  onAnswer);
}

void ApplicationWindow::closeButtonPressed()
{
    // Stored also when the quit is then declined; the quit saves the file.
    appSettings->setValue (SettingsKeys::mainWindowFullScreen, isFullScreen());
    appSettings->setValue (SettingsKeys::mainWindowStateString, getWindowStateAsString());
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}

juce::ApplicationCommandTarget* ApplicationWindow::getNextCommandTarget()
{
    return mainComponent;
}

void ApplicationWindow::getAllCommands (juce::Array<juce::CommandID>&)
{
}

void ApplicationWindow::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& info)
{
    ApplicationCommandTable::fillApplicationCommandInfo (commandID, info);
}

bool ApplicationWindow::perform (const InvocationInfo&)
{
    return false;
}
