#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include "ui/look/VelmoraLook.h"
#include "e2e/TestCentre.h"

class ApplicationWindow;
class DebugLogFile;
class ProcessorDialogWindows;
class QuitSignals;
class SingleInstanceLock;
class TestCommandHandler;
class VmSplashScreen;
class WindowDialogs;
class XEventQueueWaker;

/**
    The application object: builds the process-wide services and the main window at start-up, answers
    quit requests with the project's save question, and tears everything down in reverse order at
    shut-down, deleting the debug log last so that a log file survives only a run that did not end here.
    Everything runs on the message thread.
*/
class VelmoraApplication  : public juce::JUCEApplication
{
public:
    VelmoraApplication();
    ~VelmoraApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;
    void unhandledException (const std::exception*, const juce::String&, int) override;

    /** Ends the run: records the clean exit, asks to save the project (Cancel keeps the program
        running), silences the engine, stops the meters and lets the message loop run 500 ms more.
        Without askToSave nothing is asked, and a question already showing is not waited for. */
    void closeProjectAndQuit (bool askToSave = true);

    static VelmoraApplication& getApp();

    /** The debug log: "CrashLogs/debuglog.log" in the per-user folder. */
    static juce::File getDebugLogFile();

private:
    static bool settingsAllowMoreInstances();
    bool handOverToRunningInstance (const juce::String& commandLine);
    void openProjectAtStartUp (const juce::String& commandLine);
    void takeHandOver (const juce::StringArray& handed);
    void showSplashScreen();
    void createCommandManager();
    void scheduleSplashScreenRemoval();

    /** SIGTERM, SIGHUP or SIGINT: the unsaved edits go into the project's recovery copy, which the next
        open offers, and the program quits without asking. */
    void quitOnSignal (int signalNumber);
    void finishQuitting();

    VelmoraLook look;
    std::unique_ptr<DebugLogFile> debugLogger;
    std::unique_ptr<vadozurev::e2e::TestCentre> testCentre;
    std::unique_ptr<TestCommandHandler> testCommandHandler;
    std::unique_ptr<WindowDialogs> dialogs;
    std::unique_ptr<ProcessorDialogWindows> processorDialogs;
    std::unique_ptr<ApplicationWindow> mainWindow;
    std::unique_ptr<XEventQueueWaker> xEventQueueWaker;

    std::unique_ptr<SingleInstanceLock> instanceLock;
    std::unique_ptr<QuitSignals> quitSignals;
    juce::Component::SafePointer<VmSplashScreen> splash;
    bool handedOver = false, quitting = false, quitAfterStartUp = false, signalledToQuit = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoraApplication)
};
