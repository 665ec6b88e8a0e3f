#include "app/ProjectFixture.h"
#include "cues/CueListManager.h"
#include "ui/cues/CueListWindowManager.h"

namespace
{
    struct CueListWindowManagerTest  : public velmora::test::ProjectFixture
    {
        CueListManager& cues()      { return dataModule->getCueListManager(); }
    };

    // Registered before the window manager, so told after it (the last registered is told first).
    struct WindowsAtRemoval  : public CueListListener
    {
        WindowsAtRemoval (CueListManager& m, std::unique_ptr<CueListWindowManager>& w) : manager (m), windows (w)  { manager.addCueListListener (this); }
        ~WindowsAtRemoval() override                                                               { manager.removeCueListListener (this); }

        void cueListChanged (int type, int value) override
        {
            if (type != CueListListener::cueListRemoved)
                return;

            listStillThere = manager.getCueListById ((juce::uint32) value) != nullptr;
            openWindows = windows->getWindows().size();
        }

        CueListManager& manager;
        std::unique_ptr<CueListWindowManager>& windows;
        bool listStillThere = false;
        int openWindows = -1;
    };
}

TEST_F (CueListWindowManagerTest, RemovingAListClosesItsWindowBeforeTheListIsDeleted)
{
    std::unique_ptr<CueListWindowManager> windows;
    WindowsAtRemoval witness (cues(), windows);
    windows = std::make_unique<CueListWindowManager> (*dataModule, cues());

    auto* first = cues().addCueList();
    auto* second = cues().addCueList();
    windows->showWindowForList (*first);
    windows->showWindowForList (*second);
    windows->showWindowForList (*first);
    ASSERT_EQ (windows->getWindows().size(), 2) << "one window per list";

    const auto secondUid = second->getUid();
    cues().removeCueList (first);

    EXPECT_TRUE (witness.listStillThere);
    EXPECT_EQ (witness.openWindows, 1) << "closed while the list still existed";
    ASSERT_EQ (windows->getWindows().size(), 1) << "without waiting for the manager's change message";
    EXPECT_EQ (windows->getWindows().getFirst()->getCueListUid(), secondUid);

    // A cleared project drops the rest at once: its lists are gone already, and a list of the next
    // project may carry the same id.
    cues().clear();
    EXPECT_TRUE (windows->getWindows().isEmpty());
    windows.reset();
}
