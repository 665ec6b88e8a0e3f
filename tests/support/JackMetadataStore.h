#pragma once

#include <juce_core/juce_core.h>

namespace velmora::test
{

/** JACK's metadata store of this user: a database environment under /dev/shm that every JACK server
    and client of the user maps as it opens, also a client that then finds no server.

    A jackd that stops removes the store. When other processes of the user open JACK at that moment, the
    store they make again can be left without one of its regions (a region file missing or of size 0),
    and from then on every JACK client of the user, the program's included, dies of SIGBUS as it opens,
    until the store is removed. The tests of one user run side by side while the JACK tests' servers start
    and stop. So once a test server has made a whole store, the test kit keeps it: the store's folder
    is made read-only, which leaves the regions to every client but stops a jackd's stop from removing
    them. And it removes a store left broken before it starts anything that opens JACK.

    No permission holds back the superuser. For the superuser the kit puts an empty file in the store's
    place instead: JACK then makes no store (its servers and clients work without one and say "Cannot open
    DB environment"; nothing here uses JACK's metadata), and a stopping jackd has nothing to remove.
*/
struct JackMetadataStore
{
    /** The user's store: /dev/shm/jack_db-<uid>. */
    static juce::File getFolder();

    /** Removes the store in the folder when one of its regions is missing or empty and none of its
        files has changed for quietMs (a store that a process is making right now is not whole yet).
        Returns what it found and removed, or nothing when the store is whole, absent or recent.
    */
    static juce::String removeIfBroken (const juce::File& folder, int quietMs = 2000);

    /** Makes a whole store in the folder read-only, so that nobody but the superuser removes it; a
        broken or absent one is left as it is. Returns true when the folder now holds a kept, whole store.
    */
    static bool keep (const juce::File& folder);

    /** Puts an empty file in the store's place, removing a store there first (processes that have its
        regions mapped keep them). Returns true when the place now holds that file.
    */
    static bool block (const juce::File& folder);

    /** Removes the user's store if it is broken, and says so on standard error; blocks it for the superuser. */
    static void removeTheUsersStoreIfBroken();

    /** Keeps the user's store once a server has made it; blocks it for the superuser. */
    static void keepTheUsersStore();
};

} // namespace velmora::test
