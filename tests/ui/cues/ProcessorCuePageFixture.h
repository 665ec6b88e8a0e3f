#pragma once

#include "CueEditorTestKit.h"
#include "../shell/WidgetWindow.h"
#include "../../processors/ChangeCounter.h"
#include "../../processors/TestPluginTypes.h"

#include "app/ProjectFixture.h"
#include "cues/CueList.h"
#include "cues/CueListManager.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorChain.h"
#include "processors/ProcessorManager.h"

namespace cueeditortest
{
    /** A project of a free in-tree gain plug-in "Solo" and a chain "Vocals" holding the gain plug-in
        "Lead", with one cue list for the cues under test. */
    struct ProcessorCuePageFixture  : public velmora::test::ProjectFixture
    {
        void SetUp() override
        {
            auto type = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestGain");

            if (type == nullptr)
                GTEST_SKIP() << "the in-tree test plug-ins are not built";

            auto solo = processors().createPlugin (*type, 0, nullptr, false);
            solo->setName ("Solo", false);
            soloId = (int) solo->getUid();

            auto chain = processors().getChainManager().addChain ("Vocals", false, {}, false, nullptr);
            chainId = (int) chain->getUid();
            auto lead = processors().createPlugin (*type, 0, chain.get(), false);
            lead->setName ("Lead", false);
            leadId = (int) lead->getUid();
            chain->addProcessor (lead, -1);

            list = cues().addCueList();
            velmora::test::dispatchMessages();
        }

        /** Adds the in-tree plug-in that takes MIDI as a free plug-in "Sampler", or skips the test when
            the plug-in is not built. */
        void addSampler()
        {
            auto type = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestNoteLevel");

            if (type == nullptr)
                GTEST_SKIP() << "the in-tree test plug-ins are not built";

            auto sampler = processors().createPlugin (*type, 0, nullptr, false);
            sampler->setName ("Sampler", false);
            samplerId = (int) sampler->getUid();
        }

        ProcessorManager& processors()   { return dataModule->getProcessorManager(); }
        CueListManager& cues()           { return dataModule->getCueListManager(); }
        VmProcessorBase& processor (int id)  { return *processors().getProcessorById ((juce::uint32) id); }

        /** Adds the cue at the end of the list and returns it. */
        template <typename CueType>
        CueType& addCue()
        {
            auto* added = new CueType();
            list->insertCue (added, list->getNumChildren(), false);
            return *added;
        }

        /** The texts and ids of the chooser's top-level items, with each sub-menu's items in brackets. */
        static juce::StringArray describeItems (juce::ComboBox& box)
        {
            juce::StringArray items;

            for (juce::PopupMenu::MenuItemIterator top (*box.getRootMenu()); top.next();)
            {
                auto& item = top.getItem();
                juce::String text = item.text + "=" + juce::String (item.itemID);

                if (item.subMenu != nullptr)
                {
                    juce::StringArray inner;

                    for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
                        inner.add (sub.getItem().text + "=" + juce::String (sub.getItem().itemID));

                    text << " [" << inner.joinIntoString (", ") << "]";
                }

                items.add (text);
            }

            return items;
        }

        int soloId = 0, chainId = 0, leadId = 0, samplerId = 0;
        CueList* list = nullptr;
    };
}
