#pragma once

#include "ui/controllers/ControllerEditor.h"
#include "ui/controllers/ControllersList.h"

/**
    The content of the controller window: the strip of controllers across the top, the editor of the
    selected one below it and a "Close" button that hides the window. Message thread only.
*/
class ControllersView  : public juce::Component,
                         public juce::Button::Listener
{
public:
    ControllersView (ControllerManager&, DataModule&);
    ~ControllersView() override;

    ControllerEditor& getEditor() noexcept     { return editor; }
    ControllersList& getList() noexcept        { return list; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    // The editor comes first: the strip selects in it.
    ControllerEditor editor;
    ControllersList list;
    juce::TextButton closeButton { "Close" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllersView)
};
