#include "app/ProjectFixture.h"
#include "PluginMenuDriver.h"
#include "../../processors/TestPluginTypes.h"

#include "app/Project.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorManager.h"
#include "ui/library/MissingPluginsView.h"
#include "ui/library/PluginMenuComponent.h"

using velmora::test::ProjectWithWindowsFixture;
using velmora::test::dispatchMessagesUntil;

namespace
{
    constexpr int waitMs = 10000;

    ProjectLoadLogger::MissingPluginInfo makeMissing (const juce::String& name, const juce::String& format,
                                                     const juce::String& chain, int typeKnown, juce::uint32 uid)
    {
        ProjectLoadLogger::MissingPluginInfo info;
        info.description.name = info.description.descriptiveName = name;
        info.description.pluginFormatName = format;
        info.chainName = chain;
        info.typeKnown = typeKnown;
        info.pluginUid = uid;
        return info;
    }

    struct MissingPluginsViewTest  : public ProjectWithWindowsFixture
    {
        ~MissingPluginsViewTest() override
        {
            for (auto* w : findDialogs())
                delete w;
        }

        ProjectLoadLogger& logger()     { return project().getLoadLogger(); }

        static juce::Array<juce::DialogWindow*> findDialogs()
        {
            juce::Array<juce::DialogWindow*> found;

            for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
                if (auto* w = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                    if (w->getProperties()["window-id"] == "Missing Plugins")
                        found.add (w);

            return found;
        }

        static MissingPluginsView* viewOf (juce::DialogWindow* dialog)
        {
            return dialog != nullptr ? dynamic_cast<MissingPluginsView*> (dialog->getContentComponent()) : nullptr;
        }
    };
}

TEST_F (MissingPluginsViewTest, ListsTheRecordedPluginsWithFormatChainAndReasonInItsFiveColumns)
{
    logger().addMissingPlugin (makeMissing ("Retired Reverb", "VST3", "Vocals", 1, 11));
    logger().addMissingPlugin (makeMissing ("Old Synth", "LV2", "", 0, 12));

    MissingPluginsView view (*dataModule);

    EXPECT_EQ (view.getWidth(), 600);
    EXPECT_EQ (view.getHeight(), 400);
    ASSERT_EQ (view.getNumRows(), 2);

    struct Row { const char* plugin; const char* format; const char* chain; const char* error; };
    const Row rows[] = { { "Retired Reverb", "VST3", "Vocals", "Failed to load" }, { "Old Synth", "LV2", "", "Not found" } };

    for (int r = 0; r < 2; ++r)
    {
        EXPECT_EQ (view.getCellText (r, MissingPluginsView::pluginColumn), rows[r].plugin);
        EXPECT_EQ (view.getCellText (r, MissingPluginsView::formatColumn), rows[r].format);
        EXPECT_EQ (view.getCellText (r, MissingPluginsView::chainColumn), rows[r].chain);
        EXPECT_EQ (view.getCellText (r, MissingPluginsView::errorColumn), rows[r].error);
    }

    // Columns in the order added: header text, id, width, minimum, maximum.
    struct Column { const char* name; int id, width, minimum, maximum; };
    const Column columns[] = { { "Plugin", 1, 200, 100, -1 }, { "Fromat", 5, 50, 30, -1 }, { "Chain", 2, 100, 100, -1 },
                               { "Error", 3, 90, 90, -1 }, { "", 4, 96, 60, 96 } };

    auto& header = view.getTable().getHeader();
    ASSERT_EQ (header.getNumColumns (true), 5);

    for (int i = 0; i < 5; ++i)
    {
        const auto id = header.getColumnIdOfIndex (i, true);
        EXPECT_EQ (id, columns[i].id) << i;
        EXPECT_EQ (header.getColumnName (id), columns[i].name) << i;
        EXPECT_EQ (header.getColumnWidth (id), columns[i].width) << i;

        // The header keeps a column within its limits.
        header.setColumnWidth (id, 1);
        EXPECT_EQ (header.getColumnWidth (id), columns[i].minimum) << i;

        if (columns[i].maximum > 0)
        {
            header.setColumnWidth (id, 1000);
            EXPECT_EQ (header.getColumnWidth (id), columns[i].maximum) << i;
        }
    }

    // Each row has its replace button in the last column.
    auto* button = dynamic_cast<juce::Button*> (view.refreshComponentForCell (1, MissingPluginsView::replaceColumn, false, nullptr));
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (view.refreshComponentForCell (1, MissingPluginsView::replaceColumn, false, button), button);
    EXPECT_EQ (view.refreshComponentForCell (1, MissingPluginsView::chainColumn, false, button), nullptr);
}

TEST_F (MissingPluginsViewTest, ShowsTheTwoLineMessageAboveTheTableAndCloseBelowIt)
{
    MissingPluginsView view (*dataModule);

    juce::Label* message = nullptr;
    juce::Button* close = nullptr;

    for (auto* child : view.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (child))
            message = label;
        else if (auto* button = dynamic_cast<juce::Button*> (child))
            close = button;
    }

    ASSERT_NE (message, nullptr);
    ASSERT_NE (close, nullptr);
    EXPECT_EQ (message->getText(), "The project contains plugins that failed to load on this system.\n"
                                   "To resolve the issue and load the plugins, please install and activate the listed "
                                   "plugins on this system or replace them with similar ones.");
    EXPECT_EQ (close->getButtonText(), "Close");
    EXPECT_EQ (view.getNumRows(), 0);

    EXPECT_EQ (message->getBounds(), juce::Rectangle<int> (8, 8, 584, 64));
    EXPECT_EQ (view.getTable().getBounds(), juce::Rectangle<int> (8, 72, 584, 272));
    EXPECT_EQ (close->getBounds(), juce::Rectangle<int> (496, 352, 96, 36));
}

TEST_F (MissingPluginsViewTest, EveryOpeningIsAnotherDialogWhoseRowsStayAsTheyWereWhenItOpened)
{
    logger().addMissingPlugin (makeMissing ("First", "VST3", "A", 0, 21));
    main->viewMissingPlugins();

    logger().addMissingPlugin (makeMissing ("Second", "VST3", "B", 0, 22));
    main->viewMissingPlugins();

    const auto dialogs = findDialogs();
    ASSERT_EQ (dialogs.size(), 2);

    juce::Array<int> rowCounts;

    for (auto* d : dialogs)
    {
        ASSERT_NE (viewOf (d), nullptr);
        rowCounts.add (viewOf (d)->getNumRows());
        EXPECT_EQ (d->getName(), "Missing Plugins");
        EXPECT_FALSE (d->isUsingNativeTitleBar());
    }

    rowCounts.sort();
    EXPECT_EQ (rowCounts, juce::Array<int> ({ 1, 2 }));
}

TEST_F (MissingPluginsViewTest, CloseAndEscapeBothCloseTheDialogAndDeleteTheView)
{
    for (auto useEscape : { false, true })
    {
        main->viewMissingPlugins();
        ASSERT_EQ (findDialogs().size(), 1);

        auto* dialog = findDialogs()[0];
        juce::Component::SafePointer<MissingPluginsView> view (viewOf (dialog));
        ASSERT_NE (view.getComponent(), nullptr);

        if (useEscape)
        {
            static_cast<juce::Component*> (dialog)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        }
        else
        {
            for (auto* child : view->getChildren())
                if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "Close")
                    button->triggerClick();
        }

        EXPECT_TRUE (dispatchMessagesUntil ([&] { return findDialogs().isEmpty() && view == nullptr; }, waitMs)) << useEscape;
    }
}

TEST_F (MissingPluginsViewTest, ReplacePutsTheChosenPluginInTheMissingOnesPlace)
{
    const auto gainType = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestGain");
    const auto monoType = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestMono");

    if (gainType == nullptr || monoType == nullptr)
        GTEST_SKIP() << "the in-tree test plug-ins are not built";

    auto& processors = dataModule->getProcessorManager();
    auto stand = processors.createPlugin (*gainType, 0, nullptr, false);
    ASSERT_NE (stand, nullptr);
    const auto uid = stand->getUid();
    stand.reset();

    logger().addMissingPlugin (makeMissing ("Retired Gain", "VST3", "", 0, uid));
    main->viewMissingPlugins();
    auto* view = viewOf (findDialogs()[0]);
    ASSERT_NE (view, nullptr);

    std::unique_ptr<juce::Component> button (view->refreshComponentForCell (0, MissingPluginsView::replaceColumn, false, nullptr));
    ASSERT_NE (dynamic_cast<juce::Button*> (button.get()), nullptr);
    view->addAndMakeVisible (*button);
    static_cast<juce::Button&> (*button).triggerClick();

    ASSERT_TRUE (pluginmenutest::chooseType (*monoType));
    EXPECT_TRUE (dispatchMessagesUntil ([&]
    {
        auto plugin = processors.getPluginById (uid);
        return plugin != nullptr && plugin->getHostedInstance() != nullptr
            && plugin->getHostedInstance()->getPluginDescription().name == monoType->name;
    }, waitMs));
}
