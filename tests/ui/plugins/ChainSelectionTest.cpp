/*
 * Checks that ApiController selects a chain by index or by name, and that a request matching
 * nothing leaves the selection alone. The fixture adds three chains and keeps them in order, so a
 * position in its array doubles as the index passed to the API. Each table case starts from the
 * same selected chain and compares uids afterwards; a second test repeats the calls with the main
 * component gone.
 */
#include "PluginWindowFixture.h"

#include "app/ApiController.h"

using namespace viewsettest;

namespace
{
    struct ChainSelectionTest  : public PluginWindowFixture
    {
        ChainSelectionTest()
        {
            // Two chains share a name so that a lookup by "Drums" has to choose: the first, index
            // 0, is expected.
            for (auto name : { "Drums", "Keys", "Drums" })
                chains.add (processors().getChainManager().addChain (name, false, {}, false, nullptr));
        }

        ~ChainSelectionTest() override
        {
            // Runs before the base fixture is destroyed, so processors() can still be used here.
            for (auto& chain : chains)
                processors().getChainManager().removeChain (std::static_pointer_cast<ProcessorChain> (chain));
        }

        juce::uint32 selected()     { return windows().getSelection().getSelectedItem (0); }

        ApiController api { dataModule };
        juce::Array<std::shared_ptr<VmProcessorBase>> chains;
    };
}

TEST_F (ChainSelectionTest, SelectsTheChainAtTheIndexOrTheFirstWithTheName)
{
    // expectedChain is a position in chains; -1 means the selection must stay as it was.
    struct Case { const char* what; std::function<void (ApiController&)> select; int expectedChain; };

    const Case cases[] =
    {
        { "index 0",              [] (ApiController& a) { a.selectChainByIndex (0); },       0 },
        { "index 2",              [] (ApiController& a) { a.selectChainByIndex (2); },       2 },
        { "index past the end",   [] (ApiController& a) { a.selectChainByIndex (3); },      -1 },
        { "negative index",       [] (ApiController& a) { a.selectChainByIndex (-1); },     -1 },
        { "name of two chains",   [] (ApiController& a) { a.selectChainByName ("Drums"); }, 0 },
        { "name",                 [] (ApiController& a) { a.selectChainByName ("Keys"); },   1 },
        { "name in other case",   [] (ApiController& a) { a.selectChainByName ("keys"); },  -1 },
        { "empty name",           [] (ApiController& a) { a.selectChainByName (""); },      -1 },
    };

    for (const auto& c : cases)
    {
        // Something else is selected first, so that "nothing happens" is visible.
        windows().selectProcessor (chains[1]->getUid());
        c.select (api);

        // For -1 this falls back to chains[1], the one selected beforehand: index 3 is past the
        // three chains, so "Keys" must remain selected.
        const auto expected = chains[c.expectedChain < 0 ? 1 : c.expectedChain]->getUid();
        EXPECT_EQ (selected(), expected) << c.what;
        EXPECT_EQ (windows().getSelection().getNumSelected(), 1) << c.what << ": the only selected processor";
    }
}

TEST_F (ChainSelectionTest, DoesNothingWithoutAMainComponent)
{
    main.reset();

    api.selectChainByIndex (0);
    api.selectChainByName ("Keys");

    // Asks the chains themselves, since main has been reset.
    for (auto& chain : chains)
        EXPECT_FALSE (chain->isSelected());
}
