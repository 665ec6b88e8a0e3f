#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velmora::test
{
    /** Answers the framework's own file chooser dialog, which code under test runs modally when the
        desktop offers no dialog of its own (isAvailable): while it lives, every chooser that comes up
        is noted, gets the text typed as its file name (a full path works too) and is confirmed. */
    class FileChooserAnswerer  : private juce::Timer
    {
    public:
        explicit FileChooserAnswerer (juce::String fileNameToType) : fileName (std::move (fileNameToType))  { startTimer (20); }
        ~FileChooserAnswerer() override                                                                     { stopTimer(); }

        /** Whether choosers come up as the framework's dialog, which this can answer. */
        static bool isAvailable()                               { return ! juce::FileChooser::isPlatformDialogAvailable(); }

        /** The titles of the choosers answered, in order. */
        juce::StringArray titles;

    private:
        /** The first descendant of that type that passes the test, depth first. */
        template <typename Type, typename Predicate>
        static Type* findDescendant (juce::Component& parent, Predicate&& accepts)
        {
            for (auto* child : parent.getChildren())
            {
                if (auto* found = dynamic_cast<Type*> (child); found != nullptr && accepts (*found))
                    return found;

                if (auto* found = findDescendant<Type> (*child, accepts))
                    return found;
            }

            return nullptr;
        }

        void timerCallback() override
        {
            auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());

            if (box == nullptr || box == answered)
                return;

            auto* browser = findDescendant<juce::FileBrowserComponent> (*box, [] (auto&) { return true; });

            if (browser == nullptr)
                return;

            answered = box;
            titles.add (box->getName());
            browser->setFileName (fileName);

            const auto verb = browser->getActionVerb();

            if (auto* confirm = findDescendant<juce::TextButton> (*box, [&verb] (auto& b) { return b.getButtonText() == verb; }))
                confirm->triggerClick();
        }

        juce::String fileName;
        juce::Component::SafePointer<juce::Component> answered;
    };
}
