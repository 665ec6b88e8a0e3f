#include "processors/PluginDisposer.h"

#include <sys/eventfd.h>
#include <unistd.h>

PluginDisposer::~PluginDisposer()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // Oldest first, while the formats and their modules are still there.
    for (auto& w : waiting)
    {
        release (w);
        w.instance.reset();
    }
}

void PluginDisposer::dispose (std::unique_ptr<juce::AudioPluginInstance> instance)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (instance == nullptr)
        return;

    const auto fd = ::eventfd (1, EFD_CLOEXEC | EFD_NONBLOCK);

    if (fd < 0)
        return;   // out of descriptors: deleted now, as before, rather than kept for ever

    const auto id = nextId++;
    waiting.push_back ({ id, fd, std::move (instance) });

    // The callback may still be called in a round gathered before the disposer went.
    juce::LinuxEventLoop::registerFdCallback (fd, [weakThis = juce::WeakReference<PluginDisposer> (this), id] (int)
    {
        if (auto* self = weakThis.get())
            self->deleteWaiting (id);
    });
}

void PluginDisposer::deleteWaiting (juce::uint64 id)
{
    const auto iter = std::find_if (waiting.begin(), waiting.end(), [id] (const auto& w) { return w.id == id; });

    if (iter == waiting.end())
        return;

    release (*iter);
    auto instance = std::move (iter->instance);
    waiting.erase (iter);

    // Deleted once the list is whole again: a plug-in may hand over another one as it goes.
    instance.reset();
}

void PluginDisposer::release (Waiting& w)
{
    juce::LinuxEventLoop::unregisterFdCallback (w.fd);
    ::close (w.fd);
}
