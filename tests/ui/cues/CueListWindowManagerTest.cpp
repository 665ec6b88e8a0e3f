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

// A list's window comes back where and as large as it was stored while that fits the screen's work area;
// one stored on a larger screen, or partly beside this one, opens whole on it.
TEST_F (CueListWindowManagerTest, AWindowComesBackAsStoredWhereItFitsTheScreenAndFittedWhereNot)
{
    CueListWindowManager windows (*dataModule, cues());
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    const auto at = [&] (int x, int y, int w, int h) { return juce::Rectangle<int> (area.getX() + x, area.getY() + y, w, h); };

    struct Case { const char* what; juce::Rectangle<int> stored, shown; };

    const Case cases[] = {
        { "fits",                 at (40, 30, 700, 520),                                at (40, 30, 700, 520) },
        { "taller than the area", at (40, 30, 700, area.getHeight() + 200),             at (40, 0, 700, area.getHeight()) },
        { "beside its right",     at (area.getWidth() - 300, 30, 700, 520),             at (area.getWidth() - 700, 30, 700, 520) },
        { "wider and above",      at (-100, -50, area.getWidth() + 400, 520),           at (0, 0, area.getWidth(), 520) },
    };

    for (const auto& c : cases)
    {
        auto* list = cues().addCueList();
        list->setWindowState (juce::ValueTree ("CueListWindowState", { { "WindowState", c.stored.toString() } }));
        windows.showWindowForList (*list);
        ASSERT_EQ (windows.getWindows().size(), cues().getNumCueLists()) << c.what;
        const auto shown = windows.getWindows().getLast()->getBounds();
        EXPECT_EQ (shown, c.shown) << c.what << ": " << shown.toString() << " is not " << c.shown.toString();
    }
}
