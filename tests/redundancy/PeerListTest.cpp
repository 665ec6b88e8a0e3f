/*
 * Checks the list of machines heard on the network and the id by which a machine is known there.
 * update() takes in a message and says whether it matters, while sweep() applies the passing of
 * time: a silent peer goes offline, later drops out, or moves to the address where it is now
 * heard. The partner's id, passed with the call, protects its entry from both ageing out and
 * giving way to others. Times are plain numbers handed in by the tests, so limits can be checked
 * to the millisecond.
 */
#include "redundancy/PeerList.h"
#include "redundancy/PeerIdentity.h"

#include <gtest/gtest.h>

namespace
{
    // The name is derived from the id, so records of one id differ only in what a test passes or
    // sets itself.
    NetworkDevice record (const juce::String& id, juce::int64 seen, const juce::String& status = "Standalone",
                          const juce::String& address = "10.0.0.1")
    {
        NetworkDevice device;
        device.id = id;
        device.name = "name-" + id;
        device.status = status;
        device.address = juce::IPAddress (address);
        device.lastSeen = seen;
        return device;
    }
}

TEST (PeerListTest, TellsWhichUpdatesMatter)
{
    PeerList peers;
    EXPECT_EQ (peers.update (record ("A", 0)), PeerList::Update::added);

    // Name and port are stored but do not count as a change, so the result is only refreshed.
    auto renamed = record ("A", 100);
    renamed.name = "other";
    renamed.port = 999;
    EXPECT_EQ (peers.update (renamed), PeerList::Update::refreshed);
    EXPECT_EQ (peers.find ("A")->name, "other");
    EXPECT_EQ (peers.find ("A")->lastSeen, 100);

    EXPECT_EQ (peers.update (record ("A", 200, "Primary")), PeerList::Update::changed);
    // The last argument marks the message as signed; unsigned, the new address would only be a
    // claim.
    EXPECT_EQ (peers.update (record ("A", 300, "Primary", "10.0.0.2"), true), PeerList::Update::changed)
        << "a signed message from another address";

    auto coded = record ("A", 400, "Primary", "10.0.0.2");
    // The status code counts by itself, though the status text stays the same.
    coded.statusCode = 1;
    EXPECT_EQ (peers.update (coded), PeerList::Update::changed);
    EXPECT_EQ (peers.getDevices().size(), 1);
}

TEST (PeerListTest, PeerGoesOfflineAt3000MsAndComesBackWithItsNextMessage)
{
    PeerList peers;
    peers.update (record ("A", 1000));
    peers.update (record ("B", 2000));

    // A was last heard at 1000: at 3999 it has been silent for 2999 ms and is still online, at
    // 4000 the limit of 3000 is reached.
    EXPECT_FALSE (peers.sweep (3999));
    EXPECT_TRUE (peers.sweep (4000));
    EXPECT_FALSE (peers.find ("A")->online);
    EXPECT_TRUE (peers.find ("B")->online);
    EXPECT_FALSE (peers.sweep (4500)) << "already offline: no second change";
    // B, last heard at 2000, reaches the same limit here.
    EXPECT_TRUE (peers.sweep (5000));

    EXPECT_EQ (peers.update (record ("A", 6000)), PeerList::Update::changed) << "back from offline";
    EXPECT_TRUE (peers.find ("A")->online);
    EXPECT_EQ (peers.getDevices().size(), 2) << "an offline peer stays listed";
}

TEST (PeerListTest, APeerSilentForThirtySecondsLeavesTheListAndIsAddedAgainWhenHeardButThePartnerStaysOffline)
{
    const juce::String partner ("P");
    PeerList peers;
    peers.update (record ("A", 0));
    peers.update (record ("P", 0));
    peers.update (record ("B", 20000));
    // A claim from another address does not count as hearing A. If it did, A would have been
    // silent for only 29000 ms at 30000 and would stay listed.
    peers.update (record ("A", 1000, "Primary", "10.0.0.9"));   // a claim, forgotten with A

    EXPECT_TRUE (peers.sweep (29999, partner));
    EXPECT_NE (peers.find ("A"), nullptr) << "offline, not yet forgotten";
    EXPECT_FALSE (peers.find ("A")->online);

    // A and P have both been silent for exactly 30000 ms, but only A is removed; B has been silent
    // for 10000 ms.
    EXPECT_TRUE (peers.sweep (30000, partner));
    EXPECT_EQ (peers.find ("A"), nullptr);
    EXPECT_NE (peers.find ("B"), nullptr);
    ASSERT_NE (peers.find ("P"), nullptr) << "the partner stays listed";
    EXPECT_FALSE (peers.find ("P")->online);
    EXPECT_FALSE (peers.sweep (30500, partner));

    // The old address went with the old entry, so the one claimed before is now accepted without
    // question.
    EXPECT_EQ (peers.update (record ("A", 31000, "Primary", "10.0.0.9")), PeerList::Update::added);
    EXPECT_EQ (peers.find ("A")->address, juce::IPAddress ("10.0.0.9"));
    EXPECT_TRUE (peers.sweep (50000, partner));
    // P and A remain: A, last heard at 31000, has gone offline but has 11 seconds left before it
    // is dropped.
    EXPECT_EQ (peers.getDevices().size(), 2) << "B forgotten 30 s after it was last heard";
    EXPECT_EQ (peers.getDevices()[0].id, "P") << "the partner keeps its place in the order";

    // Back, it is online at once; once it is no longer the partner, it goes as any other peer.
    EXPECT_EQ (peers.update (record ("P", 50010)), PeerList::Update::changed);
    EXPECT_TRUE (peers.find ("P")->online);
    // P has been silent for 30000 ms, enough to be dropped, yet as the partner it only goes
    // offline. The next sweep names no partner and removes it.
    EXPECT_TRUE (peers.sweep (80010, partner));
    EXPECT_FALSE (peers.find ("P")->online);
    EXPECT_TRUE (peers.sweep (80020));
    EXPECT_EQ (peers.find ("P"), nullptr);
}

TEST (PeerListTest, FullListRefusesNewIdsButRefreshesKnownOnes)
{
    PeerList peers (3);
    for (auto id : { "A", "B", "C" })
        EXPECT_EQ (peers.update (record (id, 0)), PeerList::Update::added);

    // All three peers are online, so none gives up its place to an unknown id.
    EXPECT_EQ (peers.update (record ("D", 10)), PeerList::Update::refused);
    EXPECT_EQ (peers.find ("D"), nullptr);
    EXPECT_EQ (peers.update (record ("B", 10, "Primary")), PeerList::Update::changed);
    EXPECT_EQ (peers.getDevices()[0].id, "A") << "order of first appearance";
}

TEST (PeerListTest, AFullListGivesANewIdThePlaceOfTheOfflinePeerHeardLongestAgoAndAlwaysOneToThePartner)
{
    PeerList peers (3);
    const juce::String partner ("P");

    // A is heard later than B and C, so being first in the list does not make it the first to go.
    for (auto id : { "A", "B", "C" })
        peers.update (record (id, juce::String (id) == "A" ? 200 : 100), false, partner);

    // Made-up ids filled it: the partner takes the place of the peer heard longest ago, though online.
    EXPECT_EQ (peers.update (record ("P", 300), false, partner), PeerList::Update::added);
    EXPECT_EQ (peers.getDevices().size(), 3);
    EXPECT_EQ (peers.find ("B"), nullptr) << "B and C were heard at 100, B comes first";
    EXPECT_EQ (peers.update (record ("D", 400), false, partner), PeerList::Update::refused) << "every peer is online";

    // Offline peers give their places to new ids, the one heard longest ago first, never the partner's.
    EXPECT_TRUE (peers.sweep (3250));
    EXPECT_FALSE (peers.find ("C")->online);
    EXPECT_FALSE (peers.find ("A")->online);
    EXPECT_EQ (peers.update (record ("D", 3260), false, partner), PeerList::Update::added);
    EXPECT_EQ (peers.find ("C"), nullptr);
    EXPECT_TRUE (peers.sweep (3300));
    EXPECT_FALSE (peers.find ("P")->online);
    // A was heard at 200 and P at 300, so A goes; it is the last offline peer that may be
    // replaced.
    EXPECT_EQ (peers.update (record ("E", 3310), false, partner), PeerList::Update::added);
    EXPECT_EQ (peers.find ("A"), nullptr);
    EXPECT_NE (peers.find ("P"), nullptr) << "the partner's place is kept while it is offline";
    // D and E are online, and the only offline entry belongs to the partner.
    EXPECT_EQ (peers.update (record ("F", 3320), false, partner), PeerList::Update::refused);

    // Without a partner, the same list has no place kept.
    EXPECT_EQ (peers.update (record ("F", 3330)), PeerList::Update::added);
    EXPECT_EQ (peers.find ("P"), nullptr);
}

TEST (PeerListTest, AnIdIsHeardAtItsFirstAddressWhileItSpeaksThereAndMovesOnlyOnceSilentThere)
{
    PeerList peers;
    peers.update (record ("A", 0, "Primary", "10.0.0.1"));

    // Another machine names A while A speaks: nothing of A changes, and no one needs telling.
    EXPECT_EQ (peers.update (record ("A", 500, "Idle Backup", "10.0.0.9")), PeerList::Update::claimed);
    EXPECT_EQ (peers.find ("A")->address, juce::IPAddress ("10.0.0.1"));
    EXPECT_EQ (peers.find ("A")->status, "Primary");
    // findClaimed() gives the listed peer if a record uses its id from a different address, and
    // nothing if the address is the peer's own.
    EXPECT_EQ (peers.findClaimed (record ("A", 600, "Primary", "10.0.0.9")), peers.find ("A"));
    EXPECT_EQ (peers.findClaimed (record ("A", 600, "Primary", "10.0.0.1")), nullptr);
    EXPECT_EQ (peers.update (record ("A", 1000, "Primary", "10.0.0.1")), PeerList::Update::refreshed);

    // A signed message proves its sender: taken at once from anywhere.
    EXPECT_EQ (peers.update (record ("A", 1100, "Primary", "10.0.0.5"), true), PeerList::Update::changed);
    EXPECT_EQ (peers.find ("A")->address, juce::IPAddress ("10.0.0.5"));

    // A moves: silent at its address for three seconds while heard at another, it is there without
    // going offline in between.
    peers.update (record ("A", 2000, "Primary", "10.0.0.9"));
    peers.update (record ("A", 4000, "Primary", "10.0.0.9"));
    // At 4099 A has been silent at its address for 2999 ms, at 4100 for 3000. The claim is then
    // just 100 ms old, so A moves instead of going offline.
    EXPECT_FALSE (peers.sweep (4099));
    EXPECT_TRUE (peers.sweep (4100));
    EXPECT_TRUE (peers.find ("A")->online);
    EXPECT_EQ (peers.find ("A")->address, juce::IPAddress ("10.0.0.9"));
    EXPECT_EQ (peers.update (record ("A", 4300, "Primary", "10.0.0.5")), PeerList::Update::claimed)
        << "the old address is another machine's now";
}

TEST (PeerListTest, OnlyAFreshClaimMovesASilentPeerAndAPeerSilentForLongIsTakenWhereItSpeaksNext)
{
    {
        // The claim came before the peer's last message.
        PeerList peers;
        peers.update (record ("B", 0, "Primary", "10.0.0.2"));
        peers.update (record ("B", 100, "Primary", "10.0.0.3"));
        // Heard again at its own address after the claim of 100, B is clearly still there, and the
        // claim no longer moves it.
        peers.update (record ("B", 200, "Primary", "10.0.0.2"));
        EXPECT_TRUE (peers.sweep (3200));
        EXPECT_FALSE (peers.find ("B")->online);
        EXPECT_EQ (peers.find ("B")->address, juce::IPAddress ("10.0.0.2"));

        // Back after a restart at another address.
        EXPECT_EQ (peers.update (record ("B", 3300, "Primary", "10.0.0.3")), PeerList::Update::changed);
        EXPECT_EQ (peers.find ("B")->address, juce::IPAddress ("10.0.0.3"));
        EXPECT_TRUE (peers.find ("B")->online);
    }
    {
        // The claimant fell silent too.
        PeerList peers;
        peers.update (record ("C", 0, "Primary", "10.0.0.2"));
        peers.update (record ("C", 100, "Primary", "10.0.0.3"));
        // Silence and claim are 3100 and 3000 ms old: a claim that has reached the limit itself is
        // too old to move the peer.
        EXPECT_TRUE (peers.sweep (3100));
        EXPECT_FALSE (peers.find ("C")->online);
        EXPECT_EQ (peers.find ("C")->address, juce::IPAddress ("10.0.0.2"));
    }
    {
        // Silent for three seconds and not swept yet.
        PeerList peers;
        peers.update (record ("D", 0, "Primary", "10.0.0.2"));
        // One millisecond decides here: after 2999 ms the address still belongs to D, after 3000
        // it does not, and update() sees this without a sweep.
        EXPECT_EQ (peers.update (record ("D", 2999, "Primary", "10.0.0.4")), PeerList::Update::claimed);
        EXPECT_EQ (peers.update (record ("D", 3000, "Primary", "10.0.0.4")), PeerList::Update::changed);
        EXPECT_EQ (peers.find ("D")->address, juce::IPAddress ("10.0.0.4"));
    }
}

TEST (PeerIdentityTest, CreatesOnceKeepsAndRepairsTheStoredId)
{
    // Gives a path where no file exists yet, so the first call has to create the id and the second
    // has to read it back.
    juce::TemporaryFile temp;
    const auto file = temp.getFile();

    const auto first = PeerIdentity::loadOrCreate (file);
    EXPECT_TRUE (PeerIdentity::isWellFormed (first));
    EXPECT_EQ (PeerIdentity::loadOrCreate (file), first);

    juce::TemporaryFile otherTemp;
    EXPECT_NE (PeerIdentity::loadOrCreate (otherTemp.getFile()), first) << "each folder has its own id";

    file.replaceWithText ("not an id");
    const auto repaired = PeerIdentity::loadOrCreate (file);
    EXPECT_TRUE (PeerIdentity::isWellFormed (repaired));
    // The new id has to be written over the damaged text; otherwise each start would produce
    // another one.
    EXPECT_EQ (PeerIdentity::loadOrCreate (file), repaired);
}
