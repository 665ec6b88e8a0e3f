#include "controllers/GlobalOscMessageHandler.h"
#include "app/ApiController.h"
#include "app/AppGlobals.h"
#include "app/ProgramWindow.h"
#include "app/VmOSCcommand.h"
#include "controllers/OscAddressMatcher.h"
#include "engine/AudioCore.h"
#include "engine/GraphProcessor.h"
#include "engine/Tempo.h"
#include "processors/GlobalSnapshotList.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>

namespace
{
    constexpr juce::CommandID selectNextChainCommand = 0x100803;
    constexpr juce::CommandID selectPreviousChainCommand = 0x100804;

    /** An int32, or a finite float32 rounded half to even (1.5 and 2.5 give 2), kept within int. */
    std::optional<int> wholeNumber (const juce::OSCArgument& argument)
    {
        if (argument.isInt32())
            return argument.getInt32();

        if (! argument.isFloat32() || ! std::isfinite (argument.getFloat32()))
            return std::nullopt;

        const auto limited = juce::jlimit ((double) std::numeric_limits<int>::min(),
                                           (double) std::numeric_limits<int>::max(),
                                           std::nearbyint ((double) argument.getFloat32()));
        return (int) limited;
    }

    /** A string as it is, an int32 in decimal, a finite float32 in at most six significant digits
        without trailing zeros; other types give the empty text and non-finite floats nothing. */
    std::optional<juce::String> argumentText (const juce::OSCArgument& argument)
    {
        if (argument.isString())
            return argument.getString();

        if (argument.isInt32())
            return juce::String (argument.getInt32());

        if (argument.isFloat32())
        {
            if (! std::isfinite (argument.getFloat32()))
                return std::nullopt;

            char text[32];
            std::snprintf (text, sizeof (text), "%g", (double) argument.getFloat32());
            return juce::String (text);
        }

        return juce::String();
    }

    /** The number at the end of an address, negative after a "-", 0 for none; kept within int. */
    int trailingNumber (const juce::String& address)
    {
        const auto digits = address.substring (address.trimCharactersAtEnd ("0123456789").length());
        const auto magnitude = digits.length() > 10 ? (juce::int64) std::numeric_limits<int>::max()
                                                    : juce::jmin ((juce::int64) std::numeric_limits<int>::max(), digits.getLargeIntValue());
        const bool negative = address.dropLastCharacters (digits.length()).endsWithChar ('-');
        return (int) (negative ? -magnitude : magnitude);
    }

    void invokeCommand (juce::CommandID id)
    {
        if (commandManager != nullptr)
            commandManager->invoke (juce::ApplicationCommandTarget::InvocationInfo (id), true);
    }

    /** The matcher of the command addresses, made again only when they change: they are set once, at
        start-up. */
    const OscAddressMatcher& getCommandMatcher (const juce::StringArray& commandAddresses)
    {
        static std::unique_ptr<OscAddressMatcher> matcher;

        if (matcher == nullptr || matcher->getAddresses() != commandAddresses)
            matcher = std::make_unique<OscAddressMatcher> (commandAddresses);

        return *matcher;
    }

    /** The first command whose address the pattern matches; addresses that are no valid OSC address
        match nothing. */
    void invokeMatchingCommand (const juce::OSCAddressPattern& pattern, const juce::StringArray& commandAddresses)
    {
        if (commandManager == nullptr)
            return;

        const auto& matched = getCommandMatcher (commandAddresses).findMatches (pattern);

        if (matched.empty())
            return;

        if (auto* command = commandManager->getCommandForIndex (matched.front()))
            invokeCommand (command->commandID);
    }

    GlobalSnapshot* findSnapshotByName (const GlobalSnapshotList& list, const juce::String& name)
    {
        for (int i = 0; i < list.getNumSnapshots(); ++i)
            if (list.getSnapshot (i)->getName() == name)
                return list.getSnapshot (i);

        return nullptr;
    }

    /** Returns false when the arguments are not this row's, so that the message goes on. */
    bool recallSnapshot (GlobalSnapshotList& list, const juce::OSCMessage& message)
    {
        if (message.size() != 1)
            return false;

        if (message[0].isString())
            list.recallSnapshot (findSnapshotByName (list, message[0].getString()));
        else if (! (message[0].isInt32() || message[0].isFloat32()))
            return false;
        else if (auto n = wholeNumber (message[0]); n && juce::isPositiveAndBelow (*n, list.getNumSnapshots()))
            list.recallSnapshot (list.getSnapshot (*n));

        return true;
    }

    void addSnapshot (GlobalSnapshotList& list, const juce::OSCMessage& message)
    {
        auto name = message.size() == 1 && message[0].isString() ? message[0].getString() : juce::String();

        // A name is always given, so that nobody is asked for one.
        if (name.isEmpty())
            name = "Snapshot " + juce::String (list.getNumSnapshots() + 1);

        list.addNewSnapshot (name);
    }

    void updateSnapshot (GlobalSnapshotList& list, const juce::OSCMessage& message)
    {
        if (message.size() == 1 && message[0].isString())
            list.updateSnapshot (findSnapshotByName (list, message[0].getString()));
        else
            list.updateActiveSnapshot();
    }

    void recallCue (ApiController& api, const juce::OSCMessage& message)
    {
        if (message.size() == 0)
        {
            api.fireCue ({});
        }
        else if (message.size() == 1)
        {
            if (auto cue = argumentText (message[0]))
                api.fireCue (*cue);
        }
        else if (message.size() == 2)
        {
            const auto list = message[0].isFloat32() ? std::optional<juce::String> (juce::String()) : argumentText (message[0]);
            const auto cue = argumentText (message[1]);

            if (list && cue)
                api.fireCueInList (*list, *cue);
        }
    }

    /** Returns false when the one argument is not a number, so that the message goes on. */
    bool recallViewSet (ProgramWindow* window, const juce::OSCMessage& message, const juce::String& address)
    {
        if (message.size() == 1 && ! (message[0].isInt32() || message[0].isFloat32()))
            return false;

        const auto index = message.size() == 1 ? wholeNumber (message[0]) : std::optional<int> (trailingNumber (address));

        if (window != nullptr && index)
            window->recallViewSet (*index);

        return true;
    }

    void selectChain (ApiController& api, const juce::OSCMessage& message, const juce::String& address)
    {
        if (address.contains (VmOSCcommand::OSC_ChainSelectNext))
            return invokeCommand (selectNextChainCommand);

        if (address.contains (VmOSCcommand::OSC_ChainSelectPrevious))
            return invokeCommand (selectPreviousChainCommand);

        if (message.isEmpty())
            return;

        // Chains count from 1 on the wire.
        if (message[0].isInt32())
            api.selectChainByIndex ((int) juce::jmax ((juce::int64) std::numeric_limits<int>::min(), (juce::int64) message[0].getInt32() - 1));
        else if (message[0].isString())
            api.selectChainByName (message[0].getString());
    }

    void setTempo (GraphProcessor& transport, const juce::OSCMessage& message)
    {
        if (message.size() != 1 || ! (message[0].isInt32() || message[0].isFloat32()))
            return;

        const double bpm = message[0].isInt32() ? (double) message[0].getInt32() : std::trunc ((double) message[0].getFloat32());

        // A float beyond the whole numbers of an int32 has no whole number to give.
        if (message[0].isFloat32() && std::abs (bpm) > (double) std::numeric_limits<int>::max())
            return;

        // The tempo comes back as feedback; a client that echoes it must not start a ping-pong.
        if (Tempo::isUsable (bpm) && bpm != transport.tempoBpm.load())
            transport.setTempo (bpm);
    }

    void answerStatusPoll (AudioCore& audio, juce::OSCSender& replyTo)
    {
        const auto load = audio.getProcessingTimeTracker().load;

        if (std::isfinite (load) && load > 0.0)
            replyTo.send ("/DSPmeter", (float) std::round (juce::jmin (load, 1.0) * 100.0));
    }

    /** The first stage: returns true when the message is finished. */
    bool handleFirstStage (ApiController& api, const juce::OSCMessage& message, const juce::String& address, juce::OSCSender& replyTo)
    {
        using Address = VmOSCcommand;
        auto& dataModule = api.getDataModule();
        auto* snapshots = dataModule.getGlobalSnapshotList();

        if (address.contains (Address::OSC_GlobalSnapshotRecall))
            return snapshots == nullptr || recallSnapshot (*snapshots, message);

        if (address.contains (Address::OSC_GlobalSnapshotAdd))
        {
            if (snapshots != nullptr)
                addSnapshot (*snapshots, message);

            return true;
        }

        if (address.contains (Address::OSC_GlobalSnapshotUpdate))
        {
            if (snapshots != nullptr)
                updateSnapshot (*snapshots, message);

            return true;
        }

        if (address.contains (Address::OSC_GlobalSnapshotRefresh))
        {
            sendGlobalSnapshotList (replyTo);
            return true;
        }

        if (address.contains (Address::OSC_CueRecall))
        {
            recallCue (api, message);
            return false;
        }

        if (address.contains (Address::OSC_ViewSetRecall))
            return recallViewSet (dataModule.getProgramWindow(), message, address);

        if (address.contains (Address::OSC_ViewSetRefresh))
        {
            sendViewSetList (replyTo);
            return true;
        }

        if (address.contains (Address::OSC_Init))
        {
            sendViewSetList (replyTo);
            sendGlobalSnapshotList (replyTo);
            return false;
        }

        if (address.contains (Address::OSC_ChainSelect))
            selectChain (api, message, address);

        return false;
    }

    void handleSecondStage (ApiController& api, const juce::OSCMessage& message, const juce::String& address,
                            juce::OSCSender& replyTo, const juce::StringArray& commandAddresses)
    {
        using Address = VmOSCcommand;
        auto& audio = api.getDataModule().getAudioCore();

        if (address.contains (Address::OSC_CommandPrefix))
            invokeMatchingCommand (message.getAddressPattern(), commandAddresses);
        else if (address.contains (Address::OSC_StatusPoll))
            answerStatusPoll (audio, replyTo);
        else if (address.contains (Address::OSC_Tempo))
            setTempo (audio.getGraphProcessor(), message);
    }
}

void handleGlobalOscMessage (const juce::OSCMessage& message, juce::OSCSender& replyTo, const juce::StringArray& commandAddresses)
{
    if (apiController == nullptr)
        return;

    const auto address = message.getAddressPattern().toString();

    // A command address goes through the stages as any other ("AddNewGlobalSnapshot" adds through the
    // add row, with the default name, and asks nobody for one), except a recall command, which goes
    // straight to its command: the recall rows would recall the wrong thing, taking the digits of its
    // name ("RecallViewSet1" would recall the second view set, not the first) or a button's value for
    // the position ("RecallNextGlobalSnapshot" pressed and released, 1.0 then 0.0, would recall the
    // snapshots at positions 1 and 0 instead of the next one).
    if (address.startsWith (VmOSCcommand::OSC_CommandPrefix)
         && (address.contains (VmOSCcommand::OSC_ViewSetRecall) || address.contains (VmOSCcommand::OSC_GlobalSnapshotRecall)))
    {
        invokeMatchingCommand (message.getAddressPattern(), commandAddresses);
        return;
    }

    // The remote's own feedback "Added", sent back by a client that echoes it, would add again and be
    // reported again, without end. Its "Recalled" carries two arguments, which the recall row passes
    // on and nothing takes; with one it recalls, as any recall does.
    if (address == VmOSCcommand::OSC_SnapshotAdded)
        return;

    if (! handleFirstStage (*apiController, message, address, replyTo))
        handleSecondStage (*apiController, message, address, replyTo, commandAddresses);
}

bool isDispatchedAsValue (const juce::OSCMessage& message)
{
    const auto address = message.getAddressPattern().toString();

    for (auto* command : { &VmOSCcommand::OSC_GlobalSnapshotRecall, &VmOSCcommand::OSC_GlobalSnapshotAdd,
                           &VmOSCcommand::OSC_GlobalSnapshotUpdate, &VmOSCcommand::OSC_GlobalSnapshotRefresh,
                           &VmOSCcommand::OSC_CueRecall, &VmOSCcommand::OSC_ViewSetRecall, &VmOSCcommand::OSC_ViewSetRefresh,
                           &VmOSCcommand::OSC_Init, &VmOSCcommand::OSC_ChainSelect, &VmOSCcommand::OSC_CommandPrefix,
                           &VmOSCcommand::OSC_StatusPoll })
        if (address.contains (*command))
            return false;

    return true;
}

void sendGlobalSnapshotList (juce::OSCSender& sender)
{
    if (apiController == nullptr)
        return;

    if (auto* list = apiController->getDataModule().getGlobalSnapshotList())
        for (int i = 0; i < list->getNumSnapshots(); ++i)
            sender.send (VmOSCcommand::OSC_GlobalSnapshotName, list->getSnapshot (i)->getName(), (juce::int32) i,
                         (juce::int32) list->getSnapshot (i)->getId());
}

void sendViewSetList (juce::OSCSender& sender)
{
    if (apiController == nullptr)
        return;

    if (auto* window = apiController->getDataModule().getProgramWindow())
    {
        const auto names = window->getViewSetNames();

        for (int i = 0; i < names.size(); ++i)
            sender.send (VmOSCcommand::OSC_ViewSetUpdate, names[i], (juce::int32) i);
    }
}

void forEachOscMessage (const juce::OSCBundle& bundle, const std::function<void (const juce::OSCMessage&)>& handle)
{
    for (const auto& element : bundle)
    {
        if (element.isMessage())
            handle (element.getMessage());
        else if (element.isBundle())
            forEachOscMessage (element.getBundle(), handle);
    }
}
