/*
 * Carries out commands from the end-to-end test connection on the model reached through the data
 * module. findCommandName() reduces a command's type to one of a fixed set of names. process()
 * runs the member function paired with that name and returns its response directly, while
 * processLater() takes only LoadProject, whose answer has to wait for the load to end. A type
 * without a known name is declined by both, with an empty optional and with false.
 */
#include "app/TestCommandHandler.h"
#include "app/AppGlobals.h"
#include "app/ProjectManager.h"
#include "controllers/ControllerManager.h"
#include "engine/AudioCore.h"
#include "engine/MidiHandler.h"
#include "engine/MidiPortLayer.h"
#include "engine/Router.h"
#include "processors/PluginContainer.h"
#include "processors/PluginTypeManager.h"
#include "processors/ProcessorChain.h"
#include "processors/ProcessorManager.h"

#include <cstdlib>

TestCommandHandler::TestCommandHandler (DataModule::Ptr dm)
    : dataModule (std::move (dm))
{
    // The handlers use the pointer without testing it, so a valid module is a precondition of
    // every command.
    jassert (dataModule != nullptr);
}

TestCommandHandler::~TestCommandHandler() = default;

namespace
{
    // The command names in the order they are tested: the first name that the command's type
    // contains decides.
    const char* const commandNames[] = { "ApplicationCommand", "ChainPatch", "LoadProject", "ControllerMap", "ProjectName",
                                         "PluginCount", "LoadPlugin", "ProcessingState", "PluginParameter",
                                         "CloseDevices" };

    juce::String findCommandName (const vadozurev::e2e::Command& command)
    {
        // The order matters when a type contains two names: "LoadProjectName" holds both
        // "LoadProject" and "ProjectName", and counts as LoadProject because that comes first. The
        // comparison is case-sensitive.
        for (auto* name : commandNames)
            if (command.getType().contains (name))
                return name;

        return {};
    }
}

std::optional<vadozurev::e2e::Response> TestCommandHandler::process (const Command& command)
{
    using Handler = Response (TestCommandHandler::*) (const Command&);

    // LoadProject has no entry here, so process() returns no value for it and leaves it to
    // processLater(). A new command needs its name in commandNames as well as a row in this table,
    // spelled the same.
    static const std::pair<const char*, Handler> handlers[] =
    {
        { "ApplicationCommand", &TestCommandHandler::invokeApplicationCommand },
        { "ChainPatch",         &TestCommandHandler::patchChain },
        { "ControllerMap",      &TestCommandHandler::countMapAssignments },
        { "ProjectName",        &TestCommandHandler::reportProjectName },
        { "PluginCount",        &TestCommandHandler::countPlugins },
        { "LoadPlugin",         &TestCommandHandler::loadPlugin },
        { "ProcessingState",    &TestCommandHandler::switchProcessingState },
        { "PluginParameter",    &TestCommandHandler::setPluginParameter },
        { "CloseDevices",       &TestCommandHandler::closeDevices },
    };

    const auto name = findCommandName (command);

    // An empty name, for a type that was not recognised, equals no entry and falls through to the
    // empty result.
    for (auto& [handlerName, handler] : handlers)
        if (name == handlerName)
            return (this->*handler) (command);

    return std::nullopt;
}

// True means that the command has been taken, not that it has succeeded. The answer can come
// before this returns, as loadProject() answers at once when the project manager is busy.
bool TestCommandHandler::processLater (const Command& command, std::function<void (Response)> answer)
{
    if (findCommandName (command) != "LoadProject")
        return false;

    loadProject (command, std::move (answer));
    return true;
}

//==============================================================================
TestCommandHandler::Response TestCommandHandler::invokeApplicationCommand (const Command& command)
{
    // Every character that is not a hexadecimal digit is skipped, so "0x100010" and "100010" agree.
    const auto commandId = (juce::CommandID) command.getString ("cmd").getHexValue32();

    // False asks for a direct call instead of a posted one, so the command has been invoked before
    // the answer goes out. The result of the call is not looked at: ok does not tell whether the
    // command was known.
    if (commandManager != nullptr)
        commandManager->invokeDirectly (commandId, false);

    return Response::ok();
}

TestCommandHandler::Response TestCommandHandler::patchChain (const Command& command)
{
    // Patches of other types are answered with ok and change nothing.
    if (command.getString ("type") != "hw-input")
        return Response::ok();

    const auto chainNumber = command.getInt ("chainnr");
    const auto sourceChannel = command.getInt ("sourceCh");

    // The chain number is compared with the chain's view order, not with its uid, and the first
    // chain that matches is the only one patched. A number that matches no chain leaves the router
    // as it was and is still answered with ok.
    for (auto& processor : dataModule->getProcessorManager().getChainManager().getChains())
    {
        auto* chain = dynamic_cast<ProcessorChain*> (processor.get());

        if (chain == nullptr || chain->getViewOrder() != chainNumber)
            continue;

        // The router addresses the chain by its uid. Its two calls order their values differently:
        // removal takes node and channel of the source, then of the target, while adding takes
        // both nodes first and then both channels. Either way the target is channel 0 of the
        // chain, and any action other than "remove" adds.
        auto& router = dataModule->getAudioCore().getRouter();
        const auto chainNodeId = (int) chain->getUid();

        if (command.getString ("action") == "remove")
            router.removeConnection ({ AudioEngine::Router::hardwareInputNodeId, sourceChannel, chainNodeId, 0 }, true);
        else
            router.addConnection (AudioEngine::Router::hardwareInputNodeId, chainNodeId, sourceChannel, 0, true);

        break;
    }

    return Response::ok();
}

void TestCommandHandler::loadProject (const Command& command, std::function<void (Response)> answer)
{
    // A relative path is resolved against the program's working directory; getChildFile() keeps an
    // absolute one as it is.
    const auto path = command.getString ("projectPath");
    auto& projects = dataModule->getProjectManager();

    // Another open, close or save is waiting on the user: this load would be ignored.
    if (projects.isBusy())
    {
        answer (Response::fail ("a project operation is waiting for an answer"));
        return;
    }

    // A refused load (a file that cannot be read or is no project, a damaged one whose backup the
    // user declined) is a failure, which the program also shows unless loading is silent; either
    // answer names the project that is open afterwards.
    projects.openProject (juce::File::getCurrentWorkingDirectory().getChildFile (path), false,
                          [self = juce::WeakReference<TestCommandHandler> (this), path, answer] (bool loaded)
                          {
                              // The load may outlast this handler. The weak reference notices
                              // that, and then no answer is given.
                              if (self == nullptr)
                                  return;

                              const auto openProject = self->getProjectName();
                              answer (loaded ? Response::ok ({ { "path", path }, { "project", openProject } })
                                             : Response::fail ("The project " + path + " was not loaded; the open project is "
                                                               + openProject));
                          });
}

TestCommandHandler::Response TestCommandHandler::countMapAssignments (const Command&)
{
    auto* map = dataModule->getControllerManager().getActiveMap();
    const auto count = map != nullptr ? map->getNumAssignments() : 0;
    int onlyIfSelected = 0;

    // This counts plug-ins whose select mode is on in the active map, not assignments. Without an
    // active map both numbers stay 0.
    if (map != nullptr)
        for (const auto& plugin : dataModule->getProcessorManager().getPlugins())
            onlyIfSelected += map->getSelectMode (plugin->getControllableId()) ? 1 : 0;

    return Response::ok ({ { "mapcount", count }, { "onlyifselected", onlyIfSelected } });
}

TestCommandHandler::Response TestCommandHandler::reportProjectName (const Command&)
{
    return Response::ok ({ { "projectname", getProjectName() } });
}

TestCommandHandler::Response TestCommandHandler::countPlugins (const Command&)
{
    return Response::ok ({ { "plugincount", dataModule->getProcessorManager().getPlugins().size() } });
}

TestCommandHandler::Response TestCommandHandler::loadPlugin (const Command& command)
{
    const auto name = command.getString ("pluginName");
    // This is a copy of the list, so the loop does not depend on the manager's list staying
    // unchanged while plug-ins load.
    const auto known = dataModule->getPluginTypeManager().getKnownPlugins().getTypes();
    auto& processors = dataModule->getProcessorManager();

    for (auto& description : known)
    {
        // The name may be any part of the descriptive name, in any case: "verb" finds "Big
        // Reverb". The answer therefore gives the name of the plug-in that was really loaded, and
        // its uid as text, the form in which other commands expect processorId.
        if (! description.descriptiveName.containsIgnoreCase (name))
            continue;

        // A plug-in that fails to load gives way to the next one of a matching name.
        if (auto plugin = processors.createPlugin (description, 0, nullptr, false))
            return Response::ok ({ { "name", plugin->getHostedInstance()->getPluginDescription().name },
                                   { "id", juce::String (plugin->getUid()) } });
    }

    return Response::fail ("Plugin could not be loaded");
}

TestCommandHandler::Response TestCommandHandler::switchProcessingState (const Command& command)
{
    // atoi() gives 0 for text that does not start with a number, and that 0 is then looked up like
    // any other uid.
    const auto uid = std::atoi (command.getString ("processorId").toRawUTF8());
    auto processor = dataModule->getProcessorManager().getProcessorById ((juce::uint32) uid);

    if (processor == nullptr)
        return Response::fail ("Processor not found " + juce::String (uid));

    // Only the exact text "true" switches on; "True", "1" or a missing value switches off.
    const auto on = command.getString ("value") == "true";
    const auto name = command.getString ("command");
    // Each branch reads the state back after setting it, so the answer shows what the processor
    // holds and not merely what was asked for. The optional stays empty when no branch knows the
    // name.
    std::optional<bool> state;

    if (name == "bypass")          { processor->setBypassed (on, true);           state = processor->isBypassed(); }
    else if (name == "audiomute")  { processor->setAudioMuted (on, true);         state = processor->isAudioMuted(); }
    else if (name == "midimute")   { processor->setMidiMuted (on, true, false);   state = processor->isMidiMuted(); }
    else if (name == "enabled")    { processor->setProcessingEnabled (on, true);  state = processor->isProcessingEnabled(); }
    else if (name == "iso")        { processor->setIsolated (on, true);           state = processor->isIsolated(); }

    // An unknown command name has changed nothing; its answer is ok but carries no "value", which
    // sets it apart from the answer to a known one.
    if (! state.has_value())
        return Response::ok ({ { "resp", "command set " }, { "command", name } });

    return Response::ok ({ { "value", *state }, { "command", name } });
}

TestCommandHandler::Response TestCommandHandler::setPluginParameter (const Command& command)
{
    const auto uid = std::atoi (command.getString ("processorId").toRawUTF8());
    // The cast gives null both for an unknown uid and for a processor that is not a plug-in, such
    // as a chain, so one test of the instance below covers these cases and a container without an
    // instance.
    auto* plugin = dynamic_cast<PluginContainer*> (dataModule->getProcessorManager().getProcessorById ((juce::uint32) uid).get());
    auto* instance = plugin != nullptr ? plugin->getHostedInstance() : nullptr;

    if (instance == nullptr)
        return Response::fail ("Plugin not found " + juce::String (uid));

    // JUCE's array returns a null pointer for an index outside its range, so a wrong index ends in
    // the failure below.
    auto* parameter = instance->getParameters()[command.getInt ("index")];

    if (parameter == nullptr)
        return Response::fail ("No parameter " + juce::String (command.getInt ("index")));

    // As an editor does it: the host hears of the change through the plug-in's listeners.
    parameter->beginChangeGesture();
    // JUCE parameters take a normalised value from 0 to 1, not one in the parameter's own unit:
    // 0.5 is the middle of the normalised range.
    parameter->setValueNotifyingHost ((float) command.getDouble ("value"));
    parameter->endChangeGesture();
    // Read back from the parameter, so the answer can differ from the value sent if the plug-in
    // adjusts it.
    return Response::ok ({ { "value", parameter->getValue() } });
}

//==============================================================================
juce::String TestCommandHandler::getProjectName() const
{
    const auto& file = dataModule->getProjectManager().getProject().file;
    // The disk is asked each time, so a project whose file has been deleted or moved since it was
    // opened also reports "No Project". A file "Song.abc" that exists gives "Song".
    return file.existsAsFile() ? file.getFileNameWithoutExtension() : juce::String ("No Project");
}

TestCommandHandler::Response TestCommandHandler::closeDevices (const Command&)
{
    // Before the driver ends the program: a client killed in the middle of a server cycle leaves the
    // JACK server waiting for it, so that the test's own clients hang and the server does not stop.
    auto& audioCore = dataModule->getAudioCore();
    // The MIDI handler has a JACK client of its own, which closing the audio device does not
    // cover, so both are closed. Both calls come before the answer, so a driver that waits for it
    // ends the program only after them.
    audioCore.closeAudioDevice();
    audioCore.getMidiHandler().closeJackClient();
    return Response::ok();
}
