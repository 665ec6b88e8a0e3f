// Plug-in types of one maker whose cells show the same first letters: the tooltip tells them apart.

#include "LibraryFixture.h"

#include "ui/library/PluginGrid.h"

using namespace librarytest;

TEST (PluginGridTooltip, CellsWithTheSameShortTextShowTheirFullNameAndMakerInTheTooltip)
{
    PluginGrid grid;

    struct Case { const char* name; const char* maker; const char* tooltip; };
    const Case cases[] = {
        { "LSP Spectrum Analyzer x1", "LSP LV2", "LSP Spectrum Analyzer x1\nLSP LV2" },
        { "LSP Sampler Mono", "LSP LV2", "LSP Sampler Mono\nLSP LV2" },
        { "Reverb", "", "Reverb" },
    };

    for (const auto& c : cases)
    {
        auto type = std::make_unique<juce::PluginDescription>();
        type->name = type->descriptiveName = c.name;
        type->manufacturerName = c.maker;
        type->pluginFormatName = "LV2";
        grid.addPlugin (std::move (type));
    }

    ASSERT_EQ (grid.getNumChildComponents(), 3);
    EXPECT_EQ (grid.getCell (0)->getShortText(), grid.getCell (1)->getShortText()) << "the case this is about";

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (grid.getCell (i)->getTooltip(), juce::String (cases[i].tooltip)) << i;
}
