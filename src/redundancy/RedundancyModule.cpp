/*
 * Pairs this machine with a partner as primary or backup, keeps the mirroring link between them
 * up, and lets the backup take over when the primary falls silent. Discovery brings control words
 * and the partner's announced status; the syncer carries the project and calls back into this
 * class, which passes those calls to projectModel. Words are handled at once in handleMessage,
 * while supervise compares what should be with what is, on a timer and on discovery changes. role
 * is the chosen part, state is what gets announced, so state must be set before an announcement is
 * sent.
 */
#include "redundancy/RedundancyModule.h"
#include "redundancy/PeerIdentity.h"
#include "app/AppGlobals.h"
#include "app/MirroringIDs.h"
#include "app/RedundancyWords.h"
#include "app/SettingsKeys.h"
#include "app/UserDialogs.h"
#include "app/WhileAlive.h"

namespace
{
    // Saves at once instead of leaving it to a delayed save, so that the role and partner survive
    // a program that ends abruptly.
    void storeAndSave (const juce::String& key, const juce::var& value)
    {
        if (appSettings == nullptr)
            return;

        appSettings->setValue (key, value);
        appSettings->saveIfNeeded();
    }

    // The bind address and secret are the same ones syncerConfig uses. Both channels must agree on
    // the secret, which is why setSharedSecret changes it in both.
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
        config.maxMessageSize = network.maxMirroringMessageSize;
        return config;
    }

    // Counts 1024 x 1024 bytes to the megabyte and keeps one decimal: 5767168 bytes become "5.5
    // MB".
    juce::String megabytes (juce::int64 numBytes)
    {
        return juce::String ((double) numBytes / (1024.0 * 1024.0), 1) + " MB";
    }
}

// The secret and the bind address come from the settings; the ports and the size limit keep the
// defaults of Network. Without a bind address the broadcast list is left at its default as well.
RedundancyModule::Network RedundancyModule::Network::fromSettings()
{
    Network network;

    if (appSettings == nullptr)
        return network;

    network.sharedSecret = appSettings->getValue (SettingsKeys::red_secret);
    network.bindAddress = appSettings->getValue (SettingsKeys::red_bindaddress).trim();

    if (network.bindAddress.isNotEmpty())
    {
        // Bound to one address, the broadcasts leave through its interface only: to every machine on
        // that link, and to its network's broadcast address when it has one (an address set by hand
        // often has none). Loopback carries no broadcast and reaches its peers at the address itself.
        const juce::IPAddress address (network.bindAddress);
        const auto broadcast = juce::IPAddress::getInterfaceBroadcastAddress (address);

        // The first byte is enough to tell, since the whole 127 block is loopback.
        if (address.address[0] == 127)
            network.broadcastAddresses.add (network.bindAddress);
        else
            network.broadcastAddresses.add ("255.255.255.255");

        // Null when the interface has no broadcast address. One equal to an entry already listed
        // is not added again, so a broadcast does not go out twice to the same place.
        if (! broadcast.isNull())
            network.broadcastAddresses.addIfNotAlreadyThere (broadcast.toString());
    }

    return network;
}

RedundancyModule::RedundancyModule (std::unique_ptr<SessionSyncer::Model> model, const Network& network)
    : RedundancyModule (std::move (model), network, PeerIdentity::loadOrCreate(),
                        DiscoveryDatagram::computerNameFromHostName (juce::SystemStats::getComputerName()))
{
}

// Wires the parts together without starting them: discovery and the link start in setEnabled, or
// discovery in setRole once enabled. The syncer is given this object and not the model, so that
// notices about the link can be raised on the way through.
RedundancyModule::RedundancyModule (std::unique_ptr<SessionSyncer::Model> model, const Network& network,
                                    const juce::String& ownId, const juce::String& computerName)
    : projectModel (std::move (model)),
      authenticated (network.sharedSecret.isNotEmpty()),
      discovery (std::make_unique<TarnwickNetworkDiscovery> (discoveryConfig (network), ownId, computerName)),
      syncer (*this, syncerConfig (network))
{
    jassert (projectModel != nullptr);

    discovery->setProtocol (1);
    // The providers read the members when called, so an announcement carries the state of that
    // moment with no copy to keep up to date.
    discovery->statusTextProvider = [this] { return getStatusText (false); };
    discovery->statusCodeProvider = [this] { return getState(); };
    discovery->partnerIdProvider = [this] { return partner.id; };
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
    // The model goes last: the link reaches it through this class's forwarding methods and must be
    // off before it disappears.
    projectModel.reset();
}

//==============================================================================
void RedundancyModule::setEnabled (bool shouldBeEnabled)
{
    clearNotice();

    if (shouldBeEnabled)
    {
        enabled = true;
        syncer.setActive (true);

        if (role == primary || role == backup)
        {
            // The role's number doubles as the starting state, so whatever state was reached
            // before is dropped.
            state = role;
            backupActive = false;
            startDiscovery();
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
        // Worked out before backupActive is cleared below. Only a primary whose backup was in sync
        // has someone to tell, and the word goes out ahead of discovery->stop() because discovery
        // carries it.
        const auto leaving = role == primary && backupActive;

        if (leaving)
            sendMessage (RedundancyWords::primaryLeaving, partner.address);

        backupActive = false;
        discovery->stop();
        enabled = false;
        syncer.setActive (false);
        state = PartnerPolicy::Standalone;
        sendChangeMessage();

        if (leaving)
            announceLeaving();
    }

    // Comes after the branches because it decides by enabled and role.
    restartSupervision();
    storeAndSave (SettingsKeys::red_enable, shouldBeEnabled);
}

// Says goodbye to the partner first, while the old role and state still hold, then drops the link
// and takes the new role. The partner itself is kept. So is showPlayedHere: a show played after a
// take-over is still copied to a file should this machine follow a primary later, even if its role
// changed in between.
void RedundancyModule::setRole (int newRole)
{
    jassert (newRole >= standalone && newRole <= backup);

    const auto leaving = role == primary && backupActive;

    // A backup that is idle or has taken over follows nobody, so it sends no word.
    if (leaving)
        sendMessage (RedundancyWords::primaryLeaving, partner.address);
    else if (role == backup && state == PartnerPolicy::BackupSyncing)
        sendMessage (RedundancyWords::backupLeaving, partner.address);

    syncer.stop();
    backupActive = false;
    watchingLeftPrimary = false;
    clearNotice();

    if (newRole == primary || newRole == backup)
    {
        state = role = newRole;

        if (enabled)
            startDiscovery();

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

    if (leaving)
        announceLeaving();

    storeAndSave (SettingsKeys::red_role, role);
}

void RedundancyModule::startDiscovery()
{
    discovery->start();

    // Unbound, this machine would go on showing its state as if it waited for its partner.
    if (! discovery->isBound())
        showNotice ("Discovery cannot listen: " + discovery->getBindError()
                    + "; this machine neither finds nor hears a partner");
}

void RedundancyModule::announceLeaving()
{
    // The backup tells a primary that left from one that failed by the state it announced last.
    discovery->sendIdMessage();
}

void RedundancyModule::restartSupervision()
{
    // Starting a running timer resets it, so after each call the next pass is a full interval
    // away.
    if (enabled && role != standalone)
        startTimer (supervisionIntervalMs);
    else
        stopTimer();
}

//==============================================================================
void RedundancyModule::requestBackup (const NetworkDevice& device)
{
    // What another backup announced says nothing of this one.
    if (device.id != partner.id)
        lastPartnerStatus = -1;

    partner = device;
    backupActive = false;
    syncer.stop();
    // The server is up before the request goes out, because a backup that takes the request
    // connects straight away.
    syncer.startServer (device.address);
    sendMessage (RedundancyWords::requestBackup, device.address);
    // Starts the wait after which supervisePrimary may repeat the request.
    lastRequestMs = now();
}

// Refused while enabled, with nothing changed or stored, so that the secret does not change under
// a running pair. An empty secret means messages are not authenticated.
bool RedundancyModule::setSharedSecret (const juce::String& secret)
{
    if (enabled)
        return false;

    authenticated = secret.isNotEmpty();
    discovery->setSharedSecret (secret);
    syncer.setSharedSecret (secret);
    storeAndSave (SettingsKeys::red_secret, secret);
    sendChangeMessage();
    return true;
}

void RedundancyModule::choosePartner (const NetworkDevice& chosen)
{
    // A copy: the choice may be the pending request, which is cleared here.
    const auto device = chosen;
    pendingPrimary = {};
    // Name and id are stored, but no address: the partner may be elsewhere next time, and
    // findPartner fills the address in by id.
    storeAndSave (SettingsKeys::red_backupdevice, device.name);
    storeAndSave (SettingsKeys::red_backupid, device.id);

    if (role == primary)
    {
        requestBackup (device);
    }
    else
    {
        // Its next request pairs the two: the policy takes words from the partner alone.
        const auto another = device.id != partner.id;
        partner = device;

        // Choosing the primary already followed keeps its link; choosing another ends the
        // mirroring, and this machine idles until the new one asks.
        if (another && state == PartnerPolicy::BackupSyncing)
        {
            syncer.stop();
            enterIdleBackup();
        }
    }

    sendChangeMessage();
}

void RedundancyModule::forceResync()
{
    if (role != primary || partner.id.isEmpty())
        return;

    NetworkDevice found;

    // When discovery does not list the partner, its last known address is used.
    if (findPartner (found))
        partner = found;

    // Cleared ahead of the backup's answer. If it still announces a take-over at the next pass,
    // supervisePrimary sets backupTookOver again.
    backupActive = backupTookOver = false;
    // Tells noticePartnerStatus that the coming end of the take-over was asked for here, so that
    // it raises no notice about it.
    resyncRequested = true;
    syncer.stop();
    syncer.startServer (partner.address);
    sendMessage (RedundancyWords::forceResync, partner.address);
    // Keeps supervisePrimary from sending an ordinary request right behind this one; a backup that
    // has taken over ignores those.
    lastRequestMs = now();
    sendChangeMessage();
}

void RedundancyModule::askToForceResync()
{
    if (role != primary || partner.id.isEmpty())
        return;

    // A question is needed only when the backup plays a show of its own that the resync would
    // replace.
    if (! backupTookOver)
    {
        forceResync();
        return;
    }

    const auto& backupName = partner.name;
    const auto projectName = projectModel->getProjectName();
    const auto ownProject = projectName.isNotEmpty() ? "its project \"" + projectName + "\"" : juce::String ("its project, which was never saved");

    juce::String message;
    message << "Backup " << backupName << " has taken over and plays the show.\n\n"
            << "A resync replaces the project of " << backupName << " with the project of this machine, "
            << getComputerName() << " (" << ownProject << "). " << backupName << " then follows this machine again.\n\n"
            << "The project that " << backupName << " plays now is kept as a backup file on " << backupName << ".";

    // The answer comes later through the callback. The role or partner may have changed by then,
    // which is why forceResync tests both again.
    UserDialogs::getCurrent().askOkCancel (UserDialogs::Icon::warning, "Resync Backup", message,
                                          whileAlive (this, [this] (bool resync) { if (resync) forceResync(); }),
                                          "Resync", "Cancel");
}

void RedundancyModule::sendMessage (const juce::String& word, const juce::IPAddress& address)
{
    // Null for a partner known by id alone; there is nowhere to send to yet.
    if (! address.isNull())
        discovery->sendControl (address, word);
}

bool RedundancyModule::findDevice (const juce::String& id, NetworkDevice& out) const
{
    // An empty id stands for no partner and must not match a device. When nothing is found, out is
    // left untouched.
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

// More than a lookup: it refreshes partner.address, which the probes, requests and reconnects use.
// handleMessage calls it for that effect alone and ignores the device it returns.
bool RedundancyModule::findPartner (NetworkDevice& out)
{
    if (! findDevice (partner.id, out))
        return false;

    // The partner may move (a new lease, another interface): discovery gives the address it hears it
    // at. With a secret that of its newest fresh signed message; without one the address it was first
    // heard from, until it falls silent there and is heard elsewhere.
    partner.address = out.address;
    return true;
}

//==============================================================================
juce::String RedundancyModule::getStatusText (bool longForm) const
{
    // Goes by state, not role. Discovery announces the short form; the long form names the
    // partner.
    switch (state)
    {
        case PartnerPolicy::Standalone:     return "Standalone";
        case PartnerPolicy::IdleBackup:     return longForm ? "idle backup, waiting for primary" : "Idle Backup";
        case PartnerPolicy::BackupSyncing:  return longForm ? "Syncing data from " + partner.name : "Backup Syncing";
        case PartnerPolicy::BackupTakeOver: return longForm ? "Backup has taken over for " + partner.name : "Backup Take Over";

        case PartnerPolicy::Primary:
            if (! longForm)                 return "Primary";
            // The order of these tests matters, as the first that holds wins. A chosen partner
            // that is neither in sync nor known to have taken over ends as "offline", even while
            // its link is still being set up.
            if (isBackupInSync())           return "primary machine with backup on " + partner.name;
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

    // The policy only picks an action from the word, the sender and the present situation; the
    // changes are made in the branches below.
    switch (policy.decide (word, sender, role, state, { partner.id, partner.address }, now()))
    {
        case Action::connectToPrimary:  connectToPrimary (sender, false); break;

        // Forced, which makes a difference only after a take-over: such a backup ignores a plain
        // request but obeys this one.
        case Action::resync:            connectToPrimary (sender, true); break;

        case Action::backupAccepted:
            // Active once the link is up too: a link that never connects would flash the pair as in sync
            // at each repeated request. The supervision marks it once connected.
            partner = sender;
            backupActive = syncer.isConnected();
            backupTookOver = false;
            sendChangeMessage();
            break;

        case Action::backupLeft:
            // Must come before forgetPartner, which clears the name used in the text.
            showNotice ("Backup " + partner.name + " left: no backup is selected any more");
            forgetPartner();
            break;

        case Action::primaryLeft:
            backupActive = false;

            if (state == PartnerPolicy::BackupSyncing)
            {
                enterIdleBackup();
                // Set after the state turns idle, as superviseBackup keeps watch only for that
                // pair of values. The link is not stopped here, so frames still arriving count as
                // a sign of life.
                watchingLeftPrimary = true;
                showNotice ("Primary " + partner.name + " said it leaves: idle; still taking over should it fall silent as a primary");
            }
            break;

        case Action::refreshProject:    syncer.refreshProject(); break;
        case Action::answerProbe:       sendMessage (RedundancyWords::iAmHere, sender.address); break;

        case Action::probeAnswered:
            lastHeardMs = now();

            // Taken as an unsigned 32-bit difference, which stays right when the millisecond
            // counter wraps: sent at 4294967290 and answered at 14 gives 20 ms. Zero in
            // probeSentMs means that no probe has gone out.
            if (probeSentMs != 0)
                probeRoundTripMs = (juce::int64) (juce::uint32) (lastHeardMs - probeSentMs);

            if (missedProbes != 0)
            {
                missedProbes = 0;
                sendChangeMessage();
            }
            break;

        case Action::ignore:
            // A primary that chose this machine is shown, for the user to accept; it pairs nothing.
            if (role == backup && word == RedundancyWords::requestBackup && sender.id != partner.id
                && sender.id != pendingPrimary.id)
            {
                // Requests are repeated, so an id already pending causes no further change
                // message. choosePartner clears the entry once the user accepts.
                pendingPrimary = sender;
                sendChangeMessage();
            }
            break;
    }
}

// The stored name and id are emptied too, or the partner would be back at the next start. The role
// stays, and supervisePrimary idles while the id is empty.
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
    // Acts on a discovery change without waiting for the timer. A pass can therefore run at any
    // moment, and its steps must not assume a fixed interval between passes.
    supervise();
    sendChangeMessage();
}

void RedundancyModule::timerCallback()
{
    supervise();
}

void RedundancyModule::supervise()
{
    // A discovery change can still be delivered after the module was switched off.
    if (! enabled)
        return;

    noticeSecretMismatch();

    if (role == backup)
        superviseBackup();
    else if (role == primary)
        supervisePrimary();
}

// Runs while syncing, or while idle and watching a primary that said it leaves. A sign of life
// from discovery or from the link resets the count; otherwise the primary is probed, and enough
// silence leads to takeOver.
void RedundancyModule::superviseBackup()
{
    const auto watching = state == PartnerPolicy::IdleBackup && watchingLeftPrimary;

    if ((state != PartnerPolicy::BackupSyncing && ! watching) || partner.id.isEmpty())
        return;

    NetworkDevice found;
    const auto known = findPartner (found);

    // A primary that left announces its new state; one that still calls itself primary did not leave.
    if (watching && known && found.statusCode != PartnerPolicy::Primary)
    {
        watchingLeftPrimary = false;
        return;
    }

    // A primary whose frames still arrive is alive, whoever takes the discovery datagrams.
    if ((known && found.online) || syncer.hearsPrimary())
    {
        if (missedProbes != 0)
        {
            missedProbes = 0;
            sendChangeMessage();
        }

        // Silence is counted from the last pass that found the primary alive.
        lastHeardMs = now();

        // Heard on discovery while its link carries nothing: the primary moved, or the connection died
        // without either end seeing it, and this machine mirrors nothing while all looks well.
        if (state == PartnerPolicy::BackupSyncing && known && found.online && syncer.isLinkSilent())
            reconnectToPrimary();

        return;
    }

    const auto t = now();
    probeSentMs = t;
    sendMessage (RedundancyWords::areYouThere, partner.address);
    // Whole seconds of silence, not passes, since discovery changes trigger extra ones: last heard
    // at 10000 and now 13400 gives 3. If the primary was never heard there is no starting time,
    // and each pass counts as one.
    missedProbes = lastHeardMs != 0 ? (int) ((juce::uint32) (t - lastHeardMs) / 1000) : missedProbes + 1;

    if (missedProbes >= takeOverAfterSeconds)
        takeOver();
    else
        sendChangeMessage();
}

// Brings backupActive and backupTookOver in line with what the partner announces and with the
// link, sending a change message when they change. A partner that is online but not connected is
// asked again at intervals; one that is offline is not asked.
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

    // Comes before the tests below because it may stop the link and make a new request due, and
    // both then take effect in this same pass.
    noticePartnerStatus (found);

    if (found.statusCode == PartnerPolicy::BackupTakeOver)
    {
        if (! (backupTookOver && ! backupActive))
        {
            backupActive = false;
            backupTookOver = true;
            sendChangeMessage();
        }

        // No request is repeated to a backup that plays the show; it takes forceResync to bring it
        // back.
        return;
    }

    backupTookOver = false;

    if (syncer.isConnected())
    {
        // The backup moved: what is still written to its old address reaches nobody.
        if (found.address != syncer.getServedAddress())
        {
            showNotice ("Backup " + found.name + " moved to " + found.address.toString() + ": asked to connect again");
            requestBackup (found);
            return;
        }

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

    // The unsigned difference keeps working when the counter wraps. noticePartnerStatus moves
    // lastRequestMs back by exactly this interval to make the test pass at once.
    if ((juce::uint32) (now() - lastRequestMs) >= requestRepeatMs)
        requestBackup (found);
}

//==============================================================================
void RedundancyModule::connectToPrimary (const NetworkDevice& sender, bool force)
{
    // While this machine plays the show, an ordinary request must not take it away.
    if (state == PartnerPolicy::BackupTakeOver && ! force)
        return;

    // The show this machine has played since it took over is kept in a file of its own before the
    // primary's project replaces it; one that cannot be kept goes on being played here.
    juce::File kept;

    if (showPlayedHere)
    {
        if (const auto result = projectModel->keepCopyOfProject (kept); result.failed())
        {
            // The primary repeats its request, so the failure is told once; copyFailed holds until
            // a copy succeeds or the notice is cleared.
            if (! std::exchange (copyFailed, true))
                showLoggedNotice ("Primary " + sender.name + " asked this machine to follow it again, which it does not: the project "
                            "it played could not be kept as a backup file (" + result.getErrorMessage() + ")");

            // Left before state, partner or link are touched, so this machine stays exactly as it
            // was.
            return;
        }

        // The show is on file now, so a later request makes no second copy until the next
        // take-over.
        showPlayedHere = copyFailed = false;
    }

    // kept holds a path only if a copy was made in this call.
    if (kept != juce::File())
        showLoggedNotice ("Primary " + sender.name + (state == PartnerPolicy::BackupTakeOver ? " forced a resync" : " asked this machine to follow it")
                          + ": this machine no longer plays the show, it follows again; the project it played is kept as \""
                          + kept.getFullPathName() + "\"");
    else if (state == PartnerPolicy::BackupTakeOver)
        showNotice ("Primary " + sender.name + " forced a resync: this machine no longer plays the show, it follows again");

    watchingLeftPrimary = false;
    partner = sender;
    missedProbes = 0;
    // Gives the new primary the full silence period before a take-over, whatever was counted
    // before.
    lastHeardMs = now();
    // Set ahead of sendIdMessage, so that the announcement already says this machine is syncing.
    state = PartnerPolicy::BackupSyncing;
    restartSupervision();
    discovery->sendIdMessage();
    sendChangeMessage();

    syncer.stop();
    syncer.connectAsBackup (sender.address.toString());

    sendMessage (RedundancyWords::backupAccepted, sender.address);
    discovery->sendIdMessage();
}

void RedundancyModule::reconnectToPrimary()
{
    const auto seconds = juce::String ((int) (SessionSyncer::primarySilenceMs / 1000));
    // superviseBackup has just refreshed partner.address through findPartner, so a primary that
    // moved is tried at its new address. The state stays BackupSyncing throughout.
    syncer.stop();
    syncer.connectAsBackup (partner.address.toString());

    // A failure held until a project has come again. Told once an outage: the attempts repeat every
    // few seconds until one is taken.
    if (! std::exchange (relinking, true))
        showNotice ("No mirroring frame from primary " + partner.name + " for " + seconds
                    + " s: not in sync, connecting again to " + partner.address.toString());
}

// Leaves the link alone: choosePartner stops it beforehand, while a primary's leaving word keeps
// it for the watch.
void RedundancyModule::enterIdleBackup()
{
    state = PartnerPolicy::IdleBackup;
    restartSupervision();
    discovery->sendIdMessage();
    sendChangeMessage();
}

void RedundancyModule::takeOver()
{
    backupActive = false;
    watchingLeftPrimary = false;
    state = PartnerPolicy::BackupTakeOver;
    // Outlives the state, so that connectToPrimary keeps a copy of the show even if the role or
    // state has changed since.
    showPlayedHere = true;

    // The machine now plays the show: nothing from the old primary may change it any more, and a
    // notice of the link's outage that came first (it may, on a busy machine) no longer holds.
    syncer.stop();
    clearNotice();
    restartSupervision();
    // This announced state is how supervisePrimary on the other machine learns of the take-over
    // and stops sending requests.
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
void RedundancyModule::fullProjectQueued()               { projectModel->fullProjectQueued(); }

// Word of a project that was too large ends here as a notice; other messages go on to the model. A
// project that does arrive settles a held size, relinking or refusal failure, so the notice is
// cleared after it was handed on.
void RedundancyModule::applyMessage (const MirroringEnvelope::Message& message)
{
    if (message.kind == MirroringIDs::projectTooLarge)
    {
        projectTooLarge = true;
        showNotice ("The project of " + partner.name + " (" + megabytes ((juce::int64) message.payload["size"])
                    + ") is too large to mirror (at most " + megabytes ((juce::int64) message.payload["limit"])
                    + "): this backup does not have it");
        return;
    }

    projectModel->applyMessage (message);

    if (message.kind == MirroringIDs::projectData && (projectTooLarge || relinking || messageRefused))
        clearNotice();
}

void RedundancyModule::fullProjectSent (juce::int64 numBytes, bool fitted)
{
    if (fitted)
    {
        // Cleared only if the size was the complaint, so that a project sent does not wipe an
        // unrelated notice.
        if (projectTooLarge)
            clearNotice();

        return;
    }

    projectTooLarge = true;
    showNotice ("The project (" + megabytes (numBytes) + ") is too large to mirror (at most "
                + megabytes ((juce::int64) syncer.getMaxMessageSize()) + "): backup " + partner.name
                + " does not have it");
}

void RedundancyModule::staleMessageRefused (juce::int64 seq, juce::int64 lastSeq)
{
    // Holds the failure until the next project arrives, which replaces whatever the refused
    // message would have changed.
    messageRefused = true;
    showNotice ("Refused a mirroring message from " + partner.name + " older than the last one taken ("
                + juce::String (seq) + " after " + juce::String (lastSeq) + ")");
}

//==============================================================================
void RedundancyModule::noticePartnerStatus (const NetworkDevice& found)
{
    // The old status is swapped out on each call, so a change is seen once. The -1 set for a newly
    // chosen partner matches neither case below, and its first status raises no notice.
    const auto before = std::exchange (lastPartnerStatus, found.statusCode);

    if (before == PartnerPolicy::BackupSyncing && found.statusCode == PartnerPolicy::IdleBackup)
    {
        // Told that this primary left, or its link lost: asked again at once rather than left idle.
        showNotice ("Backup " + found.name + " stopped syncing");
        // Dated back by the repeat interval, so that supervisePrimary sends the next request in
        // this very pass.
        lastRequestMs = now() - requestRepeatMs;
        syncer.stop();
    }
    else if (before == PartnerPolicy::BackupTakeOver && found.statusCode != PartnerPolicy::BackupTakeOver
             && ! std::exchange (resyncRequested, false))
    {
        // resyncRequested is tested last and so used up only when a take-over really ends; until
        // then it waits.
        showNotice ("Backup " + found.name + " gave up its take-over without a resync from this machine");
    }
}

// An empty string means no mismatch is known, which includes having no partner.
// noticeSecretMismatch relies on that.
juce::String RedundancyModule::describeSecretMismatch() const
{
    const auto mismatch = partner.id.isNotEmpty() ? discovery->findSecretMismatch (partner.id) : std::nullopt;

    if (! mismatch.has_value())
        return {};

    const auto who = mismatch->name + " (" + mismatch->address.toString() + ")";

    return "the shared secrets differ: "
           + (mismatch->kind == DiscoveryDatagram::Secret::unchecked
                  ? who + " signs its messages with a secret, and this machine has none"
                  : "the messages of " + who + " are not signed with this machine's secret");
}

void RedundancyModule::noticeSecretMismatch()
{
    const auto why = describeSecretMismatch();

    // Both sides agree when nothing has changed, so a lasting mismatch is told and logged once and
    // not at each pass.
    if (why.isNotEmpty() == secretsDiffer)
        return;

    secretsDiffer = why.isNotEmpty();

    if (secretsDiffer)
        showLoggedNotice ("Nothing is mirrored between this machine and " + partner.name + ": " + why);
    else
        sendChangeMessage();
}

void RedundancyModule::showNotice (const juce::String& text)
{
    // There is one notice at a time, and a newer one replaces it. The failure flags are separate,
    // so a failure stays held even when its text has been replaced.
    notice = text;
    sendChangeMessage();
}

void RedundancyModule::showLoggedNotice (const juce::String& text)
{
    // What no window keeps: why a pair mirrors nothing, and where the show played here went or why it
    // goes on being played.
    juce::Logger::writeToLog ("Redundancy: " + text);
    showNotice (text);
}

bool RedundancyModule::isFailureHeld() const
{
    // Worked out when asked and not kept as a flag, so it ends by itself once discovery is bound,
    // the role is standalone or the module is off.
    const auto discoveryDeaf = enabled && role != standalone && ! discovery->isBound();
    return projectTooLarge || relinking || messageRefused || copyFailed || secretsDiffer || discoveryDeaf;
}

void RedundancyModule::clearNotice()
{
    // Drops the flags even when there is no text. A secret mismatch that still exists is found and
    // told again at the next pass, because secretsDiffer no longer matches it.
    projectTooLarge = relinking = messageRefused = copyFailed = secretsDiffer = false;

    if (notice.isNotEmpty())
    {
        notice.clear();
        sendChangeMessage();
    }
}
