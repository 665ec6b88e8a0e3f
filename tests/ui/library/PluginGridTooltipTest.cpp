// The cells of the plug-in grid carry no tooltip: the program's tooltip window finds no tip on them,
// also where the cells of one maker show the same first letters.

#include "LibraryFixture.h"

#include "app/DispatchMessages.h"
#include "ui/library/PluginGrid.h"
#include "ui/shell/SelfClearingTooltipWindow.h"
#include "ui/shell/WidgetWindow.h"

using namespace librarytest;

TEST (PluginGridTooltip, CellsShowNoTipAlsoWhenTheirShortTextsAreTheSame)
{
    PluginGrid grid;

    const std::pair<const char*, const char*> types[] = {
        { "LSP Spectrum Analyzer x1", "LSP LV2" },
        { "LSP Sampler Mono", "LSP LV2" },
        { "Reverb", "" },
    };

    for (const auto& [name, maker] : types)
    {
        auto type = std::make_unique<juce::PluginDescription>();
        type->name = type->descriptiveName = name;
        type->manufacturerName = maker;
        type->pluginFormatName = "LV2";
        grid.addPlugin (std::move (type));
    }

    ASSERT_EQ (grid.getNumChildComponents(), 3);
    EXPECT_EQ (grid.getCell (0)->getShortText(), grid.getCell (1)->getShortText()) << "the case this is about";

    // On the screen, in front, beside a label with a tip of its own: the window finds that tip, and
    // none on the grid or its cells.
    juce::Label withTip;
    withTip.setTooltip ("a tip");
    juce::Component content;
    content.addAndMakeVisible (grid);
    content.addAndMakeVisible (withTip);
    grid.setBounds (0, 0, 300, 100);
    withTip.setBounds (0, 110, 100, 20);
    widgettest::Window window (content, { 0, 0, 300, 130 });
    window.toFront (true);
    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([] { return juce::Process::isForegroundProcess(); }, 10000));

    SelfClearingTooltipWindow tips;
    EXPECT_EQ (tips.getTipFor (withTip), "a tip");
    EXPECT_EQ (tips.getTipFor (grid), juce::String());

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (tips.getTipFor (*grid.getCell (i)), juce::String()) << i;
}
