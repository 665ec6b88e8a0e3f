// The closer of an editor's dialog or call-out over the real data module: for each kind of object an
// editor may show (a chain, a controller, a cue list, the project's own values), the holder closes when
// that object goes, and only then; and every kind closes when a backup loads its primary's project the
// way a mirrored load and a take-over do, which differs from opening a file.
#include "app/ProjectFixture.h"

#include "app/MirroringIDs.h"
#include "controllers/ControllerManager.h"
#include "controllers/OSCcontroller.h"
#include "cues/CueList.h"
#include "cues/CueListManager.h"
#include "processors/ChainManager.h"
#include "processors/ProcessorManager.h"
#include "redundancy/ProjectMirrorModel.h"
#include "ui/shell/DialogHelpers.h"
#include "ui/shell/EditorCloser.h"

using namespace velmora::test;

// Named: the test sources are compiled in batches, where unnamed namespaces meet.
namespace editorclosertest
{
    /** An editor's stand-in, which owns its closer as the real ones do. */
    struct Editor  : public juce::Component
    {
        template <typename... Object>
        explicit Editor (Object&&... object)
            : closer (*this, std::forward<Object> (object)...)
        {
            setSize (120, 40);
        }

        EditorCloser closer;
    };

    enum class Holder { dialog, callOut };
    enum class Kind { chain, controller, cueList, project };

    struct EditorCloserTest  : public ProjectFixture
    {
        EditorCloserTest()
        {
            chain = dataModule->getProcessorManager().getChainManager().addChain ("Keys", false, {}, false, nullptr);
            controller = dataModule->getControllerManager().addController (std::make_unique<OSCcontroller> (*dataModule));
            list = dataModule->getCueListManager().addCueList();
            dispatchMessages();
        }

        ~EditorCloserTest() override
        {
            for (auto& holder : holders)
                delete holder.getComponent();
        }

        std::unique_ptr<Editor> makeEditor (Kind kind)
        {
            switch (kind)
            {
                case Kind::chain:       return std::make_unique<Editor> (dataModule->getProcessorManager().getChainManager(),
                                                                         std::weak_ptr<ProcessorChain> (chain));
                case Kind::controller:  return std::make_unique<Editor> (*controller);
                case Kind::cueList:     return std::make_unique<Editor> (static_cast<Cue&> (*list));
                case Kind::project:     return std::make_unique<Editor> (projects());
            }

            return {};
        }

        /** Opens an editor of the kind in a holder of its own; returns the index of that holder. */
        int open (Kind kind, Holder holder)
        {
            auto editor = makeEditor (kind);
            editors.add (editor.get());

            if (holder == Holder::dialog)
                holders.add (launchDialogAsync ("Editor", std::move (editor)));
            else
                holders.add (&juce::CallOutBox::launchAsynchronously (std::move (editor), { 100, 100, 20, 20 }, nullptr));

            dispatchMessages();
            return holders.size() - 1;
        }

        bool isOpen (int index) const      { return holders[index] != nullptr; }

        bool closesInTime (int index)
        {
            return dispatchMessagesUntil ([this, index] { return ! isOpen (index); }, 10000);
        }

        std::shared_ptr<ProcessorChain> chain;
        VmController* controller = nullptr;
        CueList* list = nullptr;
        juce::Array<juce::Component::SafePointer<juce::Component>> holders;
        juce::Array<juce::Component::SafePointer<juce::Component>> editors;
    };

    constexpr Kind allKinds[] { Kind::chain, Kind::controller, Kind::cueList, Kind::project };
}

using namespace editorclosertest;

TEST_F (EditorCloserTest, EachKindClosesWithItsOwnObjectAlone)
{
    const std::function<void()> removals[] {
        [this] { dataModule->getProcessorManager().getChainManager().removeChain (std::exchange (chain, nullptr)); },
        [this] { dataModule->getControllerManager().removeController (std::exchange (controller, nullptr)); },
        [this] { dataModule->getCueListManager().removeCueList (std::exchange (list, nullptr)); },
        [this] { ASSERT_TRUE (closeProject (false)); }
    };

    // A second list, removed first: an editor of another list stays.
    auto* otherList = dataModule->getCueListManager().addCueList();

    for (auto holder : { Holder::dialog, Holder::callOut })
        for (auto kind : allKinds)
            open (kind, holder);

    dataModule->getCueListManager().removeCueList (otherList);
    dispatchMessages();

    for (int i = 0; i < holders.size(); ++i)
        EXPECT_TRUE (isOpen (i)) << i;

    for (size_t kind = 0; kind < std::size (removals); ++kind)
    {
        SCOPED_TRACE ((int) kind);
        removals[kind]();

        for (auto holder : { 0, 1 })
        {
            const auto index = holder * (int) std::size (allKinds) + (int) kind;
            EXPECT_TRUE (closesInTime (index)) << "the editor of the object that went closes";

            for (auto later = kind + 1; later < std::size (allKinds); ++later)
                EXPECT_TRUE (isOpen (holder * (int) std::size (allKinds) + (int) later)) << "an editor of another object stays";
        }
    }
}

TEST_F (EditorCloserTest, TheBackupsLoadOfItsPrimarysProjectClosesEveryKind)
{
    // The primary's project is this one: every object comes back with its id, none of them the same.
    ProjectMirrorModel mirror (*dataModule);
    const auto primarysProject = mirror.writeProject();

    for (auto holder : { Holder::dialog, Holder::callOut })
        for (auto kind : allKinds)
            open (kind, holder);

    mirror.applyMessage ({ MirroringIDs::projectData, 1, primarysProject });

    for (int i = 0; i < holders.size(); ++i)
    {
        EXPECT_TRUE (closesInTime (i)) << i;
        EXPECT_TRUE (editors[i] == nullptr || ! editors[i]->isEnabled()) << i;
    }

    EXPECT_TRUE (dispatchMessagesUntil ([this] { return dataModule->getCueListManager().getNumCueLists() == 1; }, 10000))
        << "the load went through";
}
