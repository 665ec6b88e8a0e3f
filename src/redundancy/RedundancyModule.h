#pragma once

#include "redundancy/PartnerPolicy.h"
#include "redundancy/SessionSyncer.h"
#include "redundancy/TarnwickNetworkDiscovery.h"

/**
    Redundancy between two machines: this machine's role (standalone, primary or backup) and state,
    the pairing with its partner through control words on peer discovery, the supervision of that
    partner once a second, and the mirroring link that keeps the backup's project identical to the
    primary's.

    A primary serves its project to the one backup it has chosen; the backup follows it and takes over
    once nothing has been heard from the primary for three whole seconds, neither on discovery nor on
    the mirroring link. A backup whose link carries nothing for as long while discovery still hears the
    primary connects again, to the address the primary announces now, and shows that it is not in sync
    (a failure held, its state unchanged) until the project has come again; a primary drops a link whose writes stall or whose backup
    announces another address, and asks its backup again.

    Only the paired partner, known by its stored id and the address discovery hears it at, can pair,
    resync, probe or release this machine, and the link connects to that address alone. Without a
    secret that is the address it was first heard from, for as long as it speaks from there: another
    machine that names it changes nothing, yet the pair is unauthenticated. With a shared secret
    every word and frame must carry its authentication, words must be fresh, too, and the partner is
    followed to whatever address it signs from.

    What changes the pair from outside the user's hands (a word that changes this machine's role, the
    partner leaving its role) becomes the notice. So does a failure, which is held for as long as it
    lasts (discovery that cannot listen, a project too large to mirror, a link that carries nothing, a
    mirroring message refused, a partner whose shared secret differs): the status display shows it in
    its colour, where an ordinary pairing event leaves the colour to the state. Only what no window
    keeps goes to the debug log as well: that the shared secrets differ, and where a backup that took
    over kept the show it played, or why it does not follow. A backup told that its primary leaves still takes over should that primary, last heard as a
    primary, fall silent.

    A machine that took over plays the show: before a primary's project replaces its own (a resync, or a
    request after its role was set again), its project is written to a backup file in the per-user
    folder, and when that fails it does not follow. The primary's user is asked before a resync.

    Built last by the data module, which applies the stored settings to it. Switching it on or off and
    changing the role are saved in the settings at once. Displays listen to its change messages.

    Message thread.
*/
class RedundancyModule : public juce::ChangeBroadcaster,
                         private juce::ChangeListener,
                         private juce::Timer,
                         private SessionSyncer::Model
{
public:
    enum Role
    {
        standalone = 0,
        primary = 1,
        backup = 2
    };

    using State = PartnerPolicy::State;

    /** Where discovery and mirroring listen and send. The program's default is every local address and
        the broadcast addresses of every interface; the "red_bindaddress" setting narrows both to one
        address (tests use loopback), "red_secret" sets the pair's shared secret. */
    struct Network
    {
        juce::String bindAddress;               ///< empty: every local address
        juce::StringArray broadcastAddresses;   ///< empty: 255.255.255.255 and each interface's broadcast
        int discoveryPort = DiscoveryDatagram::discoveryPort;
        int peerDiscoveryPort = DiscoveryDatagram::discoveryPort;   ///< where the peers listen
        int mirroringPort = MirroringLink::defaultPort;
        juce::String sharedSecret;
        juce::uint32 maxMirroringMessageSize = MirroringFrameCodec::defaultMaxMessageSize;

        static Network fromSettings();
    };

    static constexpr int supervisionIntervalMs = 1000;
    static constexpr int takeOverAfterSeconds = 3;
    static constexpr juce::uint32 requestRepeatMs = 2000;

    /** projectModel is what the mirroring link reads on a primary and applies on a backup. */
    explicit RedundancyModule (std::unique_ptr<SessionSyncer::Model> projectModel,
                               const Network& network = Network::fromSettings());
    RedundancyModule (std::unique_ptr<SessionSyncer::Model> projectModel, const Network& network,
                      const juce::String& ownId, const juce::String& computerName);
    ~RedundancyModule() override;

    //==============================================================================
    void setEnabled (bool shouldBeEnabled);
    bool isEnabled() const noexcept                                  { return enabled; }

    /** One of Role. */
    void setRole (int newRole);
    int getRole() const noexcept                                     { return role; }

    /** Stores and applies the pair's shared secret ("red_secret", empty for none). Only while switched
        off, when neither discovery nor the mirroring link runs; false otherwise. */
    bool setSharedSecret (const juce::String& secret);

    /** Chooses the partner from a peer heard on discovery and stores it as "red_backupdevice" and
        "red_backupid": on a primary the backup, which is then asked to pair; on a backup the primary
        whose request it will follow. */
    void choosePartner (const NetworkDevice& device);

    /** Backup: the last primary that asked this machine to be its backup without being its partner
        (an empty id when none); the user may accept it with choosePartner. */
    const NetworkDevice& getPendingPrimary() const noexcept          { return pendingPrimary; }

    /** The partner's stored id and name; its address is learnt from discovery. */
    void setBackupId (const juce::String& id)                        { partner.id = id; }
    const juce::String& getBackupId() const noexcept                 { return partner.id; }

    void setBackupDeviceName (const juce::String& name)              { partner.name = name; }
    const juce::String& getBackupDeviceName() const noexcept         { return partner.name; }

    //==============================================================================
    /** Primary: pairs with device as the backup. */
    void requestBackup (const NetworkDevice& device);

    /** Primary: brings a backup that has taken over back to syncing. */
    void forceResync();

    /** Primary: the user's resync. It replaces the project of a backup that has taken over, so it first
        says which machine's project replaces which and asks (without waiting); "Resync" forces it.
        Without a backup that has taken over it forces at once. */
    void askToForceResync();

    /** Sends a control word to the machine at address; nothing for an empty or null address. */
    void sendMessage (const juce::String& word, const juce::IPAddress& address);

    bool findDevice (const juce::String& id, NetworkDevice& out) const;

    //==============================================================================
    /** One of State, as this machine shows and announces it: a backup paired with a primary is syncing
        from the primary's request on; a link that then carries nothing is a failure held. */
    int getState() const noexcept                                    { return state; }
    juce::String getStatusText (bool longForm) const;

    /** The last event the user should know of; empty when there is none. */
    const juce::String& getNotice() const noexcept                   { return notice; }

    /** A failure holds: discovery cannot listen, a project is too large to mirror, the link carries
        nothing, a mirroring message was refused and no project has come since, the project played
        here could not be kept before a primary's would replace it, or the partner's shared secret
        differs. */
    bool isFailureHeld() const;

    /** Why nothing is mirrored between this machine and its partner when their shared secrets differ
        (one refuses the other's messages, or only one of them has a secret); empty while they do not. */
    juce::String describeSecretMismatch() const;

    /** False without a shared secret: then any machine can speak for the partner. */
    bool isAuthenticated() const noexcept                            { return authenticated; }

    bool isBackupActive() const noexcept                             { return backupActive; }

    /** Primary: the backup is active (it accepted, and the link is up) and announces that it syncs. A
        connected link alone is no proof: another connection from its address may hold it. */
    bool isBackupInSync() const noexcept                             { return backupActive && lastPartnerStatus == PartnerPolicy::BackupSyncing; }

    bool hasBackupTakenOver() const noexcept                         { return backupTookOver; }
    const NetworkDevice& getPartner() const noexcept                 { return partner; }
    int getMissedProbes() const noexcept                             { return missedProbes; }
    juce::int64 getProbeRoundTripMs() const noexcept                 { return probeRoundTripMs; }

    /** The millisecond counter when the primary was last heard; 0 when never. */
    juce::uint32 getLastHeardMs() const noexcept                     { return lastHeardMs; }
    const juce::String& getComputerName() const noexcept             { return discovery->getComputerName(); }
    const juce::String& getOwnId() const noexcept                    { return discovery->getOwnId(); }
    juce::Array<NetworkDevice> getDevices() const                    { return discovery->getDevices(); }

    TarnwickNetworkDiscovery& getDiscovery() noexcept                { return *discovery; }
    SessionSyncer& getSyncer() noexcept                              { return syncer; }

private:
    void handleMessage (const juce::String& word, const NetworkDevice& sender);
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    void supervise();
    void superviseBackup();
    void supervisePrimary();
    bool findPartner (NetworkDevice& out);
    void connectToPrimary (const NetworkDevice& sender, bool force);
    void reconnectToPrimary();
    void enterIdleBackup();
    void takeOver();
    void showNotice (const juce::String& text);
    void showLoggedNotice (const juce::String& text);
    void clearNotice();
    void noticePartnerStatus (const NetworkDevice& found);
    void noticeSecretMismatch();
    void startDiscovery();
    void announceLeaving();
    void restartSupervision();
    void forgetPartner();

    bool isLoadingProject() override;
    juce::ValueTree writeProject() override;
    juce::ValueTree readTransport() override;
    void applyMessage (const MirroringEnvelope::Message& message) override;
    void fullProjectQueued() override;
    void fullProjectSent (juce::int64 numBytes, bool fitted) override;
    void staleMessageRefused (juce::int64 seq, juce::int64 lastSeq) override;

    static juce::uint32 now()                                        { return juce::Time::getMillisecondCounter(); }

    std::unique_ptr<SessionSyncer::Model> projectModel;
    int missedProbes = 0;
    juce::uint32 lastHeardMs = 0, probeSentMs = 0, lastRequestMs = 0;
    juce::int64 probeRoundTripMs = -1;
    bool enabled = false;
    int state = PartnerPolicy::Standalone;
    int role = standalone;
    NetworkDevice partner, pendingPrimary;
    bool backupActive = false, backupTookOver = false;
    bool authenticated;
    juce::String notice;
    bool projectTooLarge = false;       // the notice is of a project too large to mirror
    bool relinking = false;             // the notice is of a silent link, until a project arrives again
    bool messageRefused = false;        // a mirroring message was refused, until a project arrives again
    bool watchingLeftPrimary = false;   // backup: told the primary leaves, not yet seen to
    bool showPlayedHere = false;        // backup: took over, and its project has not been kept since
    bool copyFailed = false;            // backup: the played project could not be kept; told once
    bool secretsDiffer = false;         // the partner's messages do not match this machine's secret
    bool resyncRequested = false;       // primary: the backup's return to syncing was asked for here
    int lastPartnerStatus = -1;         // the partner's state as last announced
    PartnerPolicy policy;
    std::unique_ptr<TarnwickNetworkDiscovery> discovery;
    SessionSyncer syncer;

    JUCE_DECLARE_WEAK_REFERENCEABLE (RedundancyModule)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RedundancyModule)
};
