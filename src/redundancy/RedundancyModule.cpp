#include "redundancy/RedundancyModule.h"
#include "redundancy/PeerIdentity.h"
#include "app/AppGlobals.h"
#include "app/MirroringIDs.h"
#include "app/RedundancyWords.h"
#include "app/SettingsKeys.h"

namespace
{
    void storeAndSave (const juce::String& key, const juce::var& value)
    {
        if (appSettings == nullptr)
            return;

        appSettings->setValue (key, value);
        appSettings->saveIfNeeded();
    }

    TarnwickNetworkDiscovery::Config discoveryConfig (const RedundancyModule::Network& network)
    {
        TarnwickNetworkDiscovery::Config config;
        config.listenPort = network.discoveryPort;
        config.bindAddress = network.bindAddress;
        config.destinationPort = network.peerDiscoveryPort;
        config.broadcastAddresses = network.broadcastAddresses;
        config.sharedSecret = network.sharedSecret;
        return config;
    }

    SessionSyncer::Config syncerConfig (const RedundancyModule::Network& network)
    {
        SessionSyncer::Config config;
        config.port = network.mirroringPort;
        config.bindAddress = network.bindAddress;
        config.sharedSecret = network.sharedSecret;
        return config;
    }
}

RedundancyModule::Network RedundancyModule::Network::fromSettings()
{
    Network network;

    if (appSettings == nullptr)
        return network;

    network.sharedSecret = appSettings->getValue (SettingsKeys::red_secret);
    network.bindAddress = appSettings->getValue (SettingsKeys::red_bindaddress).trim();

    if (network.bindAddress.isNotEmpty())
    {
        // Bound to one address, the broadcasts stay on its network; loopback has no broadcast address
        // and reaches its peers at the address itself.
        const auto broadcast = juce::IPAddress::getInterfaceBroadcastAddress (juce::IPAddress (network.bindAddress));
        network.broadcastAddresses.add (broadcast.isNull() ? network.bindAddress : broadcast.toString());
    }

    return network;
}

RedundancyModule::RedundancyModule (std::unique_ptr<SessionSyncer::Model> model, const Network& network)
    : RedundancyModule (std::move (model), network, PeerIdentity::loadOrCreate(),
                        DiscoveryDatagram::computerNameFromHostName (juce::SystemStats::getComputerName()))
{
}

RedundancyModule::RedundancyModule (std::unique_ptr<SessionSyncer::Model> model, const Network& network,
                                    const juce::String& ownId, const juce::String& computerName)
    : projectModel (std::move (model)),
      discovery (std::make_unique<TarnwickNetworkDiscovery> (discoveryConfig (network), ownId, computerName)),
      syncer (*this, syncerConfig (network))
{
    jassert (projectModel != nullptr);

    discovery->setProtocol (1);
    discovery->statusTextProvider = [this] { return getStatusText (false); };
    discovery->statusCodeProvider = [this] { return getState(); };
    discovery->messageCallback = [this] (const juce::String& word, const NetworkDevice& sender) { handleMessage (word, sender); };
    discovery->addChangeListener (this);
}

RedundancyModule::~RedundancyModule()
{
    // Nothing goes to the partner: a backup treats a primary that quits like one that failed.
    stopTimer();
    discovery->stop();
    discovery->removeChangeListener (this);
    syncer.setActive (false);
    projectModel.reset();
}

//==============================================================================
void RedundancyModule::setEnabled (bool shouldBeEnabled)
{
    if (shouldBeEnabled)
    {
        enabled = true;
        syncer.setActive (true);

        if (role == primary || role == backup)
        {
            state = role;
            backupActive = false;
            discovery->start();
            sendChangeMessage();
        }
        else if (role == standalone)
        {
            discovery->stop();
            state = role = standalone;
            backupActive = false;
            sendChangeMessage();
        }
    }
    else
    {
        if (role == primary && backupActive)
            sendMessage (RedundancyWords::primaryLeaving, partner.address);

        backupActive = false;
        discovery->stop();
        enabled = false;
        syncer.setActive (false);
        state = PartnerPolicy::standalone;
        sendChangeMessage();
    }

    restartSupervision();
    storeAndSave (SettingsKeys::red_enable, shouldBeEnabled);
}

void RedundancyModule::setRole (int newRole)
{
    jassert (newRole >= standalone && newRole <= backup);

    if (role == primary && backupActive)
        sendMessage (RedundancyWords::primaryLeaving, partner.address);
    else if (role == backup && state == PartnerPolicy::backupSyncing)
        sendMessage (RedundancyWords::backupLeaving, partner.address);

    stopLink();
    backupActive = false;

    if (newRole == primary || newRole == backup)
    {
        state = role = newRole;

        if (enabled)
            discovery->start();

        sendChangeMessage();
    }
    else if (newRole == standalone)
    {
        discovery->stop();
        state = role = standalone;
        sendChangeMessage();
    }
    else
    {
        role = newRole;
    }

    restartSupervision();
    storeAndSave (SettingsKeys::red_role, role);
}

void RedundancyModule::restartSupervision()
{
    if (enabled && role != standalone)
        startTimer (supervisionIntervalMs);
    else
        stopTimer();
}

void RedundancyModule::stopLink()
{
    syncer.stop();
    projectApplied = false;
}

//==============================================================================
void RedundancyModule::requestBackup (const NetworkDevice& device)
{
    partner = device;
    backupActive = false;
    stopLink();
    syncer.startServer (device.address);
    sendMessage (RedundancyWords::requestBackup, device.address);
    lastRequestMs = now();
}

void RedundancyModule::forceResync()
{
    if (role != primary || partner.id.isEmpty())
        return;

    NetworkDevice found;

    if (findPartner (found))
        partner = found;

    backupActive = backupTookOver = false;
    stopLink();
    syncer.startServer (partner.address);
    sendMessage (RedundancyWords::forceResync, partner.address);
    lastRequestMs = now();
    sendChangeMessage();
}

void RedundancyModule::sendMessage (const juce::String& word, const juce::IPAddress& address)
{
    if (! address.isNull())
        discovery->sendControl (address, word);
}

bool RedundancyModule::findDevice (const juce::String& id, NetworkDevice& out) const
{
    if (id.isEmpty())
        return false;

    for (auto& device : discovery->getDevices())
    {
        if (device.id == id)
        {
            out = device;
            return true;
        }
    }

    return false;
}

bool RedundancyModule::findPartner (NetworkDevice& out)
{
    if (! findDevice (partner.id, out))
        return false;

    // The id is only a text that anyone can announce: the partner keeps the address it was first
    // heard at, and a record of its id from anywhere else is not the partner.
    if (partner.address.isNull())
        partner.address = out.address;

    return out.address == partner.address;
}

//==============================================================================
int RedundancyModule::getState() const
{
    return PartnerPolicy::shownState (state, syncer.isConnected(), projectApplied);
}

juce::String RedundancyModule::getStatusText (bool longForm) const
{
    switch (getState())
    {
        case PartnerPolicy::standalone:     return "Standalone";
        case PartnerPolicy::idleBackup:     return longForm ? "idle backup, waiting for primary" : "Idle Backup";
        case PartnerPolicy::backupSyncing:  return longForm ? "Syncing data from " + partner.name : "Backup Syncing";
        case PartnerPolicy::backupTakeOver: return longForm ? "Backup has taken over for " + partner.name : "Backup Take Over";

        case PartnerPolicy::primaryState:
            if (! longForm)                 return "Primary";
            if (backupActive)               return "primary machine with backup on " + partner.name;
            if (partner.id.isEmpty())       return "primary machine with no backup selected";
            if (backupTookOver)             return "primary machine, backup " + partner.name + " has taken over (resync needed)";
            return "primary machine, backup " + partner.name + " offline";

        default:                            return {};
    }
}

//==============================================================================
void RedundancyModule::handleMessage (const juce::String& word, const NetworkDevice& sender)
{
    using Action = PartnerPolicy::Action;

    // A partner stored in the settings is known by its id alone until discovery has heard it.
    NetworkDevice known;
    findPartner (known);

    switch (policy.decide (word, sender, role, state, { partner.id, partner.address }, now()))
    {
        case Action::connectToPrimary:  connectToPrimary (sender, false); break;
        case Action::resync:            connectToPrimary (sender, true); break;

        case Action::backupAccepted:
            partner = sender;
            backupActive = true;
            backupTookOver = false;
            sendChangeMessage();
            break;

        case Action::backupLeft:
            forgetPartner();
            break;

        case Action::primaryLeft:
            backupActive = false;

            if (state == PartnerPolicy::backupSyncing)
                enterIdleBackup();
            break;

        case Action::refreshProject:    syncer.refreshProject(); break;
        case Action::answerProbe:       sendMessage (RedundancyWords::iAmHere, sender.address); break;

        case Action::probeAnswered:
            lastHeardMs = now();

            if (probeSentMs != 0)
                probeRoundTripMs = (juce::int64) (juce::uint32) (lastHeardMs - probeSentMs);

            if (missedProbes != 0)
            {
                missedProbes = 0;
                sendChangeMessage();
            }
            break;

        case Action::ignore:
            break;
    }
}

void RedundancyModule::forgetPartner()
{
    backupActive = false;
    partner = {};
    storeAndSave (SettingsKeys::red_backupdevice, juce::String());
    storeAndSave (SettingsKeys::red_backupid, juce::String());
    sendChangeMessage();
}

void RedundancyModule::changeListenerCallback (juce::ChangeBroadcaster*)
{
    supervise();
    sendChangeMessage();
}

void RedundancyModule::timerCallback()
{
    supervise();

    // The link connects and the first project arrives between the words: the shown state follows.
    if (getState() != lastShownState)
    {
        lastShownState = getState();
        sendChangeMessage();
    }
}

void RedundancyModule::supervise()
{
    if (! enabled)
        return;

    if (role == backup)
        superviseBackup();
    else if (role == primary)
        supervisePrimary();
}

void RedundancyModule::superviseBackup()
{
    if (state != PartnerPolicy::backupSyncing || partner.id.isEmpty())
        return;

    NetworkDevice found;

    if (findPartner (found) && found.online)
    {
        if (missedProbes != 0)
        {
            missedProbes = 0;
            sendChangeMessage();
        }

        lastHeardMs = now();
        return;
    }

    const auto t = now();
    probeSentMs = t;
    sendMessage (RedundancyWords::areYouThere, partner.address);
    missedProbes = lastHeardMs != 0 ? (int) ((juce::uint32) (t - lastHeardMs) / 1000) : missedProbes + 1;

    if (missedProbes >= takeOverAfterSeconds)
        takeOver();
    else
        sendChangeMessage();
}

void RedundancyModule::supervisePrimary()
{
    if (partner.id.isEmpty())
        return;

    NetworkDevice found;

    if (! findPartner (found) || ! found.online)
    {
        if (backupActive)
        {
            backupActive = false;
            sendChangeMessage();
        }

        return;
    }

    if (found.statusCode == PartnerPolicy::backupTakeOver)
    {
        if (! (backupTookOver && ! backupActive))
        {
            backupActive = false;
            backupTookOver = true;
            sendChangeMessage();
        }

        return;
    }

    backupTookOver = false;

    if (syncer.isConnected())
    {
        if (! backupActive)
        {
            backupActive = true;
            sendChangeMessage();
        }

        return;
    }

    if (backupActive)
    {
        backupActive = false;
        sendChangeMessage();
    }

    if ((juce::uint32) (now() - lastRequestMs) >= requestRepeatMs)
        requestBackup (found);
}

//==============================================================================
void RedundancyModule::connectToPrimary (const NetworkDevice& sender, bool force)
{
    if (state == PartnerPolicy::backupTakeOver && ! force)
        return;

    partner = sender;
    missedProbes = 0;
    lastHeardMs = now();
    state = PartnerPolicy::backupSyncing;
    restartSupervision();
    discovery->sendIdMessage();
    sendChangeMessage();

    stopLink();
    syncer.connectAsBackup (sender.address.toString());

    sendMessage (RedundancyWords::backupAccepted, sender.address);
    discovery->sendIdMessage();
}

void RedundancyModule::enterIdleBackup()
{
    state = PartnerPolicy::idleBackup;
    restartSupervision();
    discovery->sendIdMessage();
    sendChangeMessage();
}

void RedundancyModule::takeOver()
{
    backupActive = false;
    state = PartnerPolicy::backupTakeOver;

    // The machine now plays the show: nothing from the old primary may change it any more.
    stopLink();
    restartSupervision();
    discovery->sendIdMessage();
    sendChangeMessage();

    discovery->sendHello();
    discovery->setPendingHellos (TarnwickNetworkDiscovery::hellosAfterStart);
    discovery->sendIdMessage();
}

//==============================================================================
bool RedundancyModule::isLoadingProject()                { return projectModel->isLoadingProject(); }
juce::ValueTree RedundancyModule::writeProject()         { return projectModel->writeProject(); }
juce::ValueTree RedundancyModule::readTransport()        { return projectModel->readTransport(); }

void RedundancyModule::applyMessage (const MirroringEnvelope::Message& message)
{
    projectModel->applyMessage (message);

    if (message.kind == MirroringIDs::projectData && ! projectApplied)
    {
        projectApplied = true;
        lastShownState = getState();
        discovery->sendIdMessage();
        sendChangeMessage();
    }
}
