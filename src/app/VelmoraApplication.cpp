#include "app/VelmoraApplication.h"
#include "app/AppGlobals.h"
#include "app/AppSupportFolder.h"
#include "app/DebugLogFile.h"
#include "app/PerUserXmlFile.h"
#include "app/ApplicationWindow.h"
#include "app/ProjectManager.h"
#include "app/QuitSignals.h"
#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "app/SingleInstanceLock.h"
#include "app/StartArguments.h"
#include "app/TestCommandHandler.h"
#include "engine/AudioCore.h"
#include "ui/look/SpecialLooks.h"
#include "ui/look/XEventQueueWaker.h"
#include "ui/panels/MeterUpdater.h"
#include "ui/shell/DialogHelpers.h"
#include "ui/shell/UiComponent.h"
#include "ui/shell/VmSplashScreen.h"
#include "ui/shell/WindowDialogs.h"
#include "ui/views/ProcessorDialogWindows.h"

#include <csignal>
#include <iostream>

// Prompts, menus and dialogs answer through callbacks: a nested message loop would let the audio
// controls, the cue engine's messages and a project close run under a half-finished call.
static_assert (! JUCE_MODAL_LOOPS_PERMITTED, "The program is built without nested message loops");

namespace
{
    constexpr int meterInterval = 83;
    constexpr int splashMinimumMs = 6000;
    constexpr int quitGraceMs = 500;

    template <typename Object>
    void deleteGlobal (Object*& global)
    {
        delete global;
        global = nullptr;
    }
}

VelmoraApplication::VelmoraApplication()
    : testCentre (std::make_unique<vadozurev::e2e::TestCentre> (0))
{
    testCentre->setAnswering (false);
}

VelmoraApplication::~VelmoraApplication()
{
    mainWindow.reset();
    UserDialogs::setCurrent (nullptr);
    dialogs.reset();
    ProcessorDialogs::setCurrent (nullptr);
    processorDialogs.reset();
    testCommandHandler.reset();
    testCentre.reset();
    debugLogger.reset();
}

VelmoraApplication& VelmoraApplication::getApp()
{
    auto* app = dynamic_cast<VelmoraApplication*> (juce::JUCEApplication::getInstance());
    jassert (app != nullptr);
    return *app;
}

juce::File VelmoraApplication::getDebugLogFile()
{
    return getAppSupportFile ("/CrashLogs/debuglog.log");
}

const juce::String VelmoraApplication::getApplicationName()    { return "Quillon"; }
const juce::String VelmoraApplication::getApplicationVersion() { return SettingsKeys::applicationVersionText; }

bool VelmoraApplication::moreThanOneInstanceAllowed()
{
    // The framework's own single-instance lock is one for all users on Linux and hands over an empty
    // command line; the per-user lock of initialise() takes its place.
    return true;
}

bool VelmoraApplication::settingsAllowMoreInstances()
{
    // Kept for the main window, which reads the same file: it is read once at start-up.
    if (appSettings == nullptr)
        appSettings = openSettingsFile().release();

    return appSettings->getBoolValue ("AllowMulitpleInstances", false);
}

bool VelmoraApplication::handOverToRunningInstance (const juce::String& commandLine)
{
    if (settingsAllowMoreInstances())
        return false;

    instanceLock = std::make_unique<SingleInstanceLock> (getAppSupportFolder());

    if (instanceLock->acquire ([this] (const juce::StringArray& handed) { takeHandOver (handed); }))
        return false;

    // The running instance reads the text as this start would have: whole.
    if (! instanceLock->sendToRunningInstance (juce::StringArray (commandLine)))
    {
        std::cerr << "Velmora is already running for this user, but did not answer." << std::endl;
        setApplicationReturnValue (1);
    }

    instanceLock.reset();
    return true;
}

void VelmoraApplication::initialise (const juce::String& commandLine)
{
    if (handOverToRunningInstance (commandLine))
    {
        handedOver = true;
        quit();
        return;
    }

    std::signal (SIGPIPE, SIG_IGN);

    // A logout or a kill would otherwise end the run at once and lose the unsaved edits: the signal
    // keeps them in the project's recovery copy and quits cleanly.
    quitSignals = std::make_unique<QuitSignals> ([this] (int signalNumber) { quitOnSignal (signalNumber); });

    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    specialLooks = new SpecialLooks();
    xEventQueueWaker = std::make_unique<XEventQueueWaker>();

    const StartArguments startArguments (commandLine);

    if (! startArguments.suppressesSplashScreen())
        showSplashScreen();

    createCommandManager();

    dialogs = std::make_unique<WindowDialogs>();
    UserDialogs::setCurrent (dialogs.get());
    processorDialogs = std::make_unique<ProcessorDialogWindows>();
    ProcessorDialogs::setCurrent (processorDialogs.get());

    meterUpdater = new MeterUpdater();
    meterUpdater->setInterval (meterInterval);

    mainWindow = std::make_unique<ApplicationWindow>();

    scheduleSplashScreenRemoval();
    meterUpdater->start();

    undoManager = new juce::UndoManager (30000, 30);

    if (appSettings->getBoolValue (SettingsKeys::minimizeOnStartUp, SettingsDefaults::minimizeOnStartUp))
        mainWindow->setMinimised (true);

    // Before the log opens: messages of a project loaded from here go to standard error.
    openProjectAtStartUp (commandLine);

    debugLogger = std::make_unique<DebugLogFile> (getDebugLogFile(), "DebugLog", 128 * 1024);
    juce::Logger::setCurrentLogger (debugLogger.get());

    testCommandHandler = std::make_unique<TestCommandHandler> (mainWindow->getDataModule());
    testCentre->addCommandHandler (*testCommandHandler);
    testCentre->setAnswering (true);

    // Damaged per-user files met while starting are told now that the window is up, each one once.
    PerUserXmlFile::setReportHandler ([] (const juce::String& message)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Damaged file", message);
    });

    if (quitAfterStartUp)
        closeProjectAndQuit (! signalledToQuit);
}

void VelmoraApplication::showSplashScreen()
{
    splash = new VmSplashScreen();
}

void VelmoraApplication::scheduleSplashScreenRemoval()
{
    if (splash == nullptr)
        return;

    if (appSettings->getBoolValue (SettingsKeys::openProjectOnStartup, SettingsDefaults::openProjectOnStartup))
        splash->setAlwaysOnTop (false);

    splash->deleteAfterShowing (splashMinimumMs);
}

void VelmoraApplication::createCommandManager()
{
    commandManager = new juce::ApplicationCommandManager();
    commandManager->registerAllCommandsForTarget (this);
    commandManager->getKeyMappings()->resetToDefaultMappings();
    commandManager->setFirstCommandTarget (this);
}

void VelmoraApplication::shutdown()
{
    if (handedOver)
    {
        deleteGlobal (appSettings);
        return;
    }

    if (testCommandHandler != nullptr)
        testCentre->removeCommandHandler (*testCommandHandler);

    testCentre.reset();
    testCommandHandler.reset();

    PerUserXmlFile::setReportHandler (nullptr);
    juce::Logger::setCurrentLogger (nullptr);

    if (meterUpdater != nullptr)
        meterUpdater->stop();

    // A dialog or call-out box opened while the quit ran its last rounds still goes before the model
    // it edits.
    deleteFrameworkOwnedWindows();
    mainWindow.reset();
    xEventQueueWaker.reset();

    // A drag image still fading out is a window of its own, which must go before the display
    // connection does (the framework removes the animator's windows only after that).
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (false);

    deleteGlobal (undoManager);
    deleteGlobal (meterUpdater);
    deleteGlobal (appSettings);
    deleteGlobal (commandManager);
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    deleteGlobal (specialLooks);

    instanceLock.reset();
    quitSignals.reset();

    debugLogger.reset();

    auto log = getDebugLogFile();
    if (log.existsAsFile())
        log.deleteFile();
}

void VelmoraApplication::openProjectAtStartUp (const juce::String& commandLine)
{
    auto& projects = mainWindow->getDataModule()->getProjectManager();

    // With "silentProjectLoad" a start may have no one at the screen: its own project opens first,
    // and the untitled work that a quit by a signal kept is offered once it has opened, a round of
    // the message loop later, when the debug log that records the offer is open too.
    if (ProjectManager::isSilent())
    {
        mainWindow->getMainComponent()->openProjectFromCommandLine (commandLine, [this] (bool)
        {
            juce::MessageManager::callAsync ([this]
            {
                if (mainWindow != nullptr && ! quitting)
                    mainWindow->getDataModule()->getProjectManager().offerUntitledRecoveryCopy (nullptr);
            });
        });

        return;
    }

    // Otherwise the copy is offered first; the start's own project opens after the answer, asking to
    // save what was loaded from the copy.
    projects.offerUntitledRecoveryCopy ([this, commandLine] (bool)
    {
        if (mainWindow != nullptr && ! quitting)
            mainWindow->getMainComponent()->openProjectFromCommandLine (commandLine);
    });
}

void VelmoraApplication::takeHandOver (const juce::StringArray& handed)
{
    if (mainWindow == nullptr)
        return;

    // A second start hands over its command-line text as one piece.
    const auto commandLine = handed.joinIntoString (" ");

    // A start without a project brings the running window forward, as the framework's hand-over does.
    if (StartArguments (commandLine).getProjectFile() == juce::File())
    {
        mainWindow->setMinimised (false);
        mainWindow->toFront (true);
    }

    mainWindow->getMainComponent()->openProjectFromCommandLine (commandLine);
}

void VelmoraApplication::systemRequestedQuit()
{
    if (! appSettings->getBoolValue (SettingsKeys::warnOnClose, SettingsDefaults::warnOnClose))
    {
        closeProjectAndQuit();
        return;
    }

    dialogs->askOkCancel (UserDialogs::Icon::question, "Quit?", "Do you want to shutdown the application?",
                          [] (bool yes)
                          {
                              if (yes)
                                  getApp().closeProjectAndQuit();
                          },
                          "Yes", "No");
}

void VelmoraApplication::quitOnSignal (int signalNumber)
{
    if (quitting)
        return;

    juce::Logger::writeToLog ("Quitting on signal " + juce::String (signalNumber));

    if (mainWindow == nullptr)
    {
        signalledToQuit = true;
        closeProjectAndQuit (false);
        return;
    }

    // A project in the middle of being opened is no state of the show: the file still holds it.
    auto& projects = mainWindow->getDataModule()->getProjectManager();

    if (! projects.isOpeningProject() && projects.getAutoSave().writeRecoveryCopy())
        juce::Logger::writeToLog ("The unsaved edits are in the project's recovery copy");

    closeProjectAndQuit (false);
}

void VelmoraApplication::closeProjectAndQuit (bool askToSave)
{
    if (quitting)
        return;

    // The empty project's reset lets messages through while the main window is still being built:
    // a quit asked for then waits until start-up is done.
    if (mainWindow == nullptr)
    {
        quitAfterStartUp = true;
        return;
    }

    auto& projects = mainWindow->getDataModule()->getProjectManager();

    // A quit asked for while the save question (of this quit or of an open) is showing waits for
    // that answer instead of asking again; one that cannot ask does not wait.
    if (projects.isBusy() && askToSave)
        return;

    appSettings->setValue ("APPRUNNING", false);
    appSettings->saveIfNeeded();

    if (projects.isBusy())
    {
        finishQuitting();
        return;
    }

    projects.closeProject (askToSave, [this] (bool closed)
    {
        if (! closed)
        {
            appSettings->setValue ("APPRUNNING", true);
            appSettings->saveIfNeeded();
            return;
        }

        finishQuitting();
    });
}

void VelmoraApplication::finishQuitting()
{
    quitting = true;

    // The framework would delete its dialogs and call-out boxes only at its own end, after the model
    // they edit is gone (a crash at quit with "Audio & Midi Options" open): they close now, and the
    // audio device settings are written while the audio core lives.
    closeFrameworkOwnedWindows();

    mainWindow->getDataModule()->getAudioCore().stopAudioEngine();
    meterUpdater->stop();

    // Queued message-thread work (timers, asynchronous updates) still runs before the loop stops.
    juce::Timer::callAfterDelay (quitGraceMs, [] { juce::JUCEApplicationBase::quit(); });
}

void VelmoraApplication::unhandledException (const std::exception*, const juce::String&, int)
{
}
