#pragma once

#include "engine/graph/ReaderGate.h"
#include <atomic>
#include <memory>
#include <vector>

//==============================================================================
/**
    A list that the message thread replaces while an audio thread reads it without locking.

    The message thread never changes a published list: it publishes a new one and frees the old one
    once no reader can still be inside it (the gate's wait lasts at most one reader's pass). Readers on
    the audio thread read only between entering and leaving the gate; the message thread, the only
    writer, reads freely.
*/
template <typename Element>
class PublishedList
{
public:
    explicit PublishedList (graph::ReaderGate& readerGate)
        : gate (readerGate), current (new std::vector<Element>())
    {
    }

    ~PublishedList()
    {
        delete current.load();
    }

    /** The current list: on the audio thread only inside the gate. */
    const std::vector<Element>& get() const noexcept
    {
        return *current.load (std::memory_order_acquire);
    }

    /** Message thread. */
    void publish (std::vector<Element> newElements)
    {
        std::unique_ptr<std::vector<Element>> old (current.exchange (new std::vector<Element> (std::move (newElements))));
        gate.waitForReaders();
    }

private:
    graph::ReaderGate& gate;
    std::atomic<std::vector<Element>*> current;

    PublishedList (const PublishedList&) = delete;
    PublishedList& operator= (const PublishedList&) = delete;
};
