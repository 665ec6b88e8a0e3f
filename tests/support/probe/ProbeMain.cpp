// A small stand-in for the program, with the test centre inside, for the driver's own tests: a window
// with a button, a few commands of its own, and exits that the tests can tell apart.

#include "e2e/TestCentre.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>

namespace
{
    // The exit code after a quit request, so that tests see the request went through the application.
    constexpr int quitRequestExitCode = 42;

    // Answers three probe commands. A command of another type gets nullopt, which marks it as not
    // handled here, rather than an error.
    class ProbeCommands  : public vadozurev::e2e::CommandHandler
    {
    public:
        explicit ProbeCommands (vadozurev::e2e::TestCentre& centreToUse)  : centre (centreToUse) {}

        std::optional<vadozurev::e2e::Response> process (const vadozurev::e2e::Command& command) override
        {
            using vadozurev::e2e::Response;
            auto type = command.getType();

            // Reports what this process itself sees. An unset XDG_CONFIG_HOME comes back as
            // "unset", so it can be told from an empty one; HOME and DISPLAY come back empty in
            // both cases.
            if (type == "probe-environment")
                return Response::ok ({ { "home", juce::SystemStats::getEnvironmentVariable ("HOME", {}) },
                                       { "display", juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}) },
                                       { "xdg-config-home", juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", "unset") },
                                       { "user-data", juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName() } });

            if (type == "probe-event")
            {
                centre.sendEvent (command.getString ("name"), command.getArgument ("data"));
                return Response::ok();
            }

            // Ends the process by SIGABRT at once: no reply is returned, shutdown() does not run,
            // and the ending differs from an exit with a code.
            if (type == "probe-crash")
                std::abort();

            return std::nullopt;
        }

    private:
        vadozurev::e2e::TestCentre& centre;
    };

    class ProbeWindow  : public juce::DocumentWindow
    {
    public:
        explicit ProbeWindow (vadozurev::e2e::TestCentre& centre)
            : juce::DocumentWindow ("Probe", juce::Colours::darkgrey, juce::DocumentWindow::closeButton)
        {
            button.getProperties().set ("test-id", "probe-button");
            // The lambda keeps a reference to the centre, so the window has to go before the
            // centre does; shutdown() keeps that order.
            button.onClick = [&centre] { centre.sendEvent ("probe-clicked", "yes"); };
            button.setSize (200, 40);
            getProperties().set ("window-id", "probe-window");
            setUsingNativeTitleBar (false);
            // The window takes its size from the button (200 x 40 plus title bar and borders), so
            // the button is sized first. Non-owned because the button is a member, which the
            // window must not delete.
            setContentNonOwned (&button, true);
            setVisible (true);
        }

        // Takes the same path as a quit request, so closing the window also ends with code 42.
        void closeButtonPressed() override
        {
            juce::JUCEApplication::getInstance()->systemRequestedQuit();
        }

    private:
        juce::TextButton button { "Probe" };
    };

    class ProbeApplication  : public juce::JUCEApplication
    {
    public:
        const juce::String getApplicationName() override       { return "Velmora e2e probe"; }
        const juce::String getApplicationVersion() override    { return "1"; }
        bool moreThanOneInstanceAllowed() override             { return true; }

        void initialise (const juce::String& commandLine) override
        {
            // "--exit-code=7" leaves "7" and the program ends with 7; without the option, or with
            // nothing after the "=", the text is empty and the probe starts normally.
            auto exitOption = commandLine.fromFirstOccurrenceOf ("--exit-code=", false, false);

            if (exitOption.isNotEmpty())
            {
                setApplicationReturnValue (exitOption.getIntValue());
                // quit() only asks the message loop to end, so the return is needed to keep the
                // centre and window from being made. shutdown() then resets null pointers, which
                // does nothing.
                quit();
                return;
            }

            // std::endl flushes, so the line gets out even when output goes to a pipe and the
            // process aborts later.
            std::cout << "probe started" << std::endl;
            centre = std::make_unique<vadozurev::e2e::TestCentre> (0);
            commands = std::make_unique<ProbeCommands> (*centre);
            centre->addCommandHandler (*commands);
            window = std::make_unique<ProbeWindow> (*centre);
        }

        void shutdown() override
        {
            // The window goes first because its button refers to the centre, then the centre,
            // which was given the handler by reference, and the handler last.
            window.reset();
            centre.reset();
            commands.reset();
        }

        void systemRequestedQuit() override
        {
            setApplicationReturnValue (quitRequestExitCode);
            quit();
        }

        void anotherInstanceStarted (const juce::String&) override {}

    private:
        std::unique_ptr<vadozurev::e2e::TestCentre> centre;
        std::unique_ptr<ProbeCommands> commands;
        std::unique_ptr<ProbeWindow> window;
    };
}

START_JUCE_APPLICATION (ProbeApplication)
