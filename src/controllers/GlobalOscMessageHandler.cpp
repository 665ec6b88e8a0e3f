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

    /** "/ViewSets/Recall", or it followed by "/" and a whole number ("/ViewSets/Recall/4"). */
    bool isViewSetRecallAddress (const juce::String& address)
    {
        if (address == VmOSCcommand::OSC_ViewSetRecall)
            return true;

        const auto prefix = VmOSCcommand::OSC_ViewSetRecall + "/";
        const auto number = address.substring (prefix.length()).trimCharactersAtStart ("-");
        return address.startsWith (prefix) && number.isNotEmpty() && number.containsOnly ("0123456789");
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

    /** The first command whose address the pattern matches; addresses that are no valid OSC address
        are skipped. */
    void invokeMatchingCommand (const juce::OSCAddressPattern& pattern, const juce::StringArray& commandAddresses)
    {
        if (commandManager == nullptr)
            return;

        const OscAddressMatcher matcher (pattern, OscAddressMatcher::longestOf (commandAddresses));

        if (matcher.isRefused())
            return;

        for (int i = 0; i < commandAddresses.size(); ++i)
        {
            if (! matcher.matches (commandAddresses[i]))
                continue;

            if (auto* command = commandManager->getCommandForIndex (i))
                invokeCommand (command->commandID);

            return;
        }
    }

    GlobalSnapshot* findSnapshotByName (const GlobalSnapshotList& list, const juce::String& name)
    {
        for (int i = 0; i < list.getNumSnapshots(); ++i)
            if (list.getSnapshot (i)->getName() == name)
                return list.getSnapshot (i);

        return nullptr;
    }

    void recallSnapshot (GlobalSnapshotList& list, const juce::OSCMessage& message)
    {
        if (message.size() != 1)
            return;

        if (message[0].isString())
            list.recallSnapshot (findSnapshotByName (list, message[0].getString()));
        else if (auto n = wholeNumber (message[0]); n && juce::isPositiveAndBelow (*n, list.getNumSnapshots()))
            list.recallSnapshot (list.getSnapshot (*n));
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

    void recallViewSet (ProgramWindow* window, const juce::OSCMessage& message, const juce::String& address)
    {
        if (window == nullptr)
            return;

        std::optional<int> index;

        if (message.size() == 1)
            index = wholeNumber (message[0]);
        else
            index = trailingNumber (address);

        if (index)
            window->recallViewSet (*index);
    }

    void selectChain (ApiController& api, const juce::OSCMessage& message)
    {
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
}

void handleGlobalOscMessage (const juce::OSCMessage& message, juce::OSCSender& replyTo, const juce::StringArray& commandAddresses)
{
    if (apiController == nullptr)
        return;

    const auto address = message.getAddressPattern().toString();

    // Before everything else: command names may hold other addresses ("RecallViewSet1").
    if (address.startsWith (VmOSCcommand::OSC_CommandPrefix))
    {
        invokeMatchingCommand (message.getAddressPattern(), commandAddresses);
        return;
    }

    auto& api = *apiController;
    auto& dataModule = api.getDataModule();
    auto* snapshots = dataModule.getGlobalSnapshotList();

    if (snapshots != nullptr)
    {
        if (address == VmOSCcommand::OSC_GlobalSnapshotRecall)   return recallSnapshot (*snapshots, message);
        if (address == VmOSCcommand::OSC_GlobalSnapshotAdd)      return addSnapshot (*snapshots, message);
        if (address == VmOSCcommand::OSC_GlobalSnapshotUpdate)   return updateSnapshot (*snapshots, message);
        if (address == VmOSCcommand::OSC_GlobalSnapshotRefresh)  return sendGlobalSnapshotList (replyTo);
    }

    if (address == VmOSCcommand::OSC_CueRecall)
        return recallCue (api, message);

    if (isViewSetRecallAddress (address))
        return recallViewSet (dataModule.getProgramWindow(), message, address);

    if (address == VmOSCcommand::OSC_ViewSetRefresh)
        return sendViewSetList (replyTo);

    if (address == VmOSCcommand::OSC_Init)
    {
        sendViewSetList (replyTo);
        sendGlobalSnapshotList (replyTo);
        return;
    }

    if (address == VmOSCcommand::OSC_ChainSelectNext)      return invokeCommand (selectNextChainCommand);
    if (address == VmOSCcommand::OSC_ChainSelectPrevious)  return invokeCommand (selectPreviousChainCommand);
    if (address == VmOSCcommand::OSC_ChainSelect)          return selectChain (api, message);

    if (address == VmOSCcommand::OSC_StatusPoll)
        return answerStatusPoll (dataModule.getAudioCore(), replyTo);

    if (address == VmOSCcommand::OSC_Tempo)
        return setTempo (dataModule.getAudioCore().getGraphProcessor(), message);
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
