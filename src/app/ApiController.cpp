/*
 * Turns an id, number, name or position into an object of the data module by searching the
 * managers anew on each call; the only thing kept between calls is a counted reference to the
 * module. Id lookups share one front-to-back search, chain selections end in the program window,
 * and cue calls end in one fired cue, a GO or nothing.
 */
#include "app/ApiController.h"
#include "app/ProgramWindow.h"
#include "cues/CueListManager.h"
#include "engine/AudioCore.h"
#include "processors/GlobalSnapshotList.h"
#include "processors/ProcessorManager.h"
#include "processors/VmProcessorBase.h"

namespace
{
    // Returns a shared pointer, so the processor stays alive while the caller holds it, even if it
    // leaves the list meanwhile. The entries themselves must not be null.
    std::shared_ptr<VmProcessorBase> findById (const juce::Array<std::shared_ptr<VmProcessorBase>>& list, juce::uint32 id)
    {
        for (const auto& processor : list)
            if (processor->getUid() == id)
                return processor;

        return {};
    }
}

ApiController::ApiController (DataModule::Ptr dm)
    : dataModule (std::move (dm))
{
    // Tested in debug builds only; the methods below dereference the module without asking again.
    jassert (dataModule != nullptr);
}

ApiController::~ApiController() = default;

//==============================================================================
std::shared_ptr<VmProcessorBase> ApiController::getProcessorById (juce::uint32 id) const
{
    return findById (dataModule->getProcessorManager().getProcessors(), id);
}

std::shared_ptr<VmProcessorBase> ApiController::getPluginById (juce::uint32 id) const
{
    return findById (dataModule->getProcessorManager().getPlugins(), id);
}

void ApiController::renameProcessor (juce::uint32 id, const juce::String& newName)
{
    if (auto processor = getProcessorById (id))
        processor->setName (newName, true);
}

void ApiController::addProcessorListener (juce::uint32 id, vmProcessorListener* listener)
{
    if (listener == nullptr)
        return;

    if (auto processor = getProcessorById (id))
        processor->addListener (listener);
}

void ApiController::removeProcessorListener (juce::uint32 id, vmProcessorListener* listener)
{
    if (listener == nullptr)
        return;

    // Once the processor has left the manager's list, the lookup gives null and the removal does
    // nothing.
    if (auto processor = getProcessorById (id))
        processor->removeListener (listener);
}

bool ApiController::isIdInUse (juce::uint32 id) const
{
    auto& processors = dataModule->getProcessorManager();

    // The router takes a signed number, so an id above 2147483647 reaches it as a negative one:
    // 4294967295 becomes -1.
    return getProcessorById (id) != nullptr
        || findById (processors.getChainManager().getChains(), id) != nullptr
        || dataModule->getAudioCore().getRouter().getNodeForId ((int) id) != nullptr;
}

//==============================================================================
void ApiController::selectChainByIndex (int index)
{
    // The array's operator[] gives a null pointer for a negative or too large index, so no range
    // test is needed.
    if (auto chain = dataModule->getProcessorManager().getChainManager().getChains()[index])
        selectProcessorInWindows (chain->getUid());
}

void ApiController::selectChainByName (const juce::String& name)
{
    for (const auto& chain : dataModule->getProcessorManager().getChainManager().getChains())
    {
        if (chain->getName() == name)
        {
            selectProcessorInWindows (chain->getUid());
            return;
        }
    }
}

void ApiController::selectProcessorInWindows (juce::uint32 uid)
{
    if (auto* window = dataModule->getProgramWindow())
        window->selectProcessor (uid);
}

//==============================================================================
void ApiController::fireCueInList (const juce::String& listNumber, const juce::String& cueNumber)
{
    auto& cueLists = dataModule->getCueListManager();

    for (int i = 0; i < cueLists.getNumCueLists(); ++i)
    {
        auto* list = cueLists.getCueList (i);

        // Numbers are compared as text, so "1" does not match "1.0". The return below ends the
        // search at the first match, and a later list with the same number is not reached.
        if (list->getListNumber() != listNumber)
            continue;

        if (auto* cue = list->findCueByNumber (cueNumber))
            list->fireCue (cue, false);
        else
            go (*list);

        return;
    }
}

void ApiController::fireCue (const juce::String& cueNumber)
{
    auto* list = dataModule->getCueListManager().getArmedList();

    if (list == nullptr)
        return;

    // Unlike fireCueInList, a number that is given but not found does nothing here; only an empty
    // one becomes a GO.
    if (cueNumber.isEmpty())
        go (*list);
    else if (auto* cue = list->findCueByNumber (cueNumber))
        list->fireCue (cue, false);
}

void ApiController::go (CueList& list)
{
    // An empty list has nothing to go to, so its manager is not asked.
    if (list.getNumChildren() > 0)
        list.getManager().goNext (list);
}

//==============================================================================
void ApiController::recallGlobalSnapshotById (juce::uint32 id)
{
    if (auto* snapshots = dataModule->getGlobalSnapshotList())
        if (auto* snapshot = snapshots->findSnapshotById (id))
            snapshots->recallSnapshot (snapshot);
}

void ApiController::setSampleRate (double sampleRate)
{
    auto& devices = dataModule->getAudioCore();

    if (devices.getCurrentAudioDevice() == nullptr)
        return;

    // Starts from the current setup so that only the rate changes and the other fields are passed
    // back as they were.
    auto setup = devices.getAudioDeviceSetup();
    setup.sampleRate = sampleRate;
    devices.setAudioDeviceSetup (setup, true);
}
