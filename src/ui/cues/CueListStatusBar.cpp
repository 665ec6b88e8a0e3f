/*
 * Builds the row of buttons under a cue list tree and turns clicks into actions on the list that
 * tree shows at that moment, asking the tree again each time instead of keeping the list. Clicks
 * change the list or the cue list manager and leave the buttons' look alone. The look is brought
 * up to date in changeListenerCallback, which reads the tree and the manager afresh whichever
 * broadcaster called. Every path therefore has to cope with a tree that shows no list.
 */
#include "ui/cues/CueListStatusBar.h"
#include "app/AppGlobals.h"
#include "cues/CueList.h"
#include "cues/CueListManager.h"
#include "ui/cues/CueEditorContentBase.h"
#include "ui/cues/CueListSettingsWindow.h"
#include "ui/cues/CueListUi.h"
#include "ui/look/IconButton.h"
#include "ui/look/SvgDrawable.h"
#include "ui/shell/UiComponent.h"
#include "ui/shell/WindowBoundCallOut.h"

namespace
{
    const char* const cogWheelSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
        <path id="CogWheel_outline" fill-rule="evenodd" d="M43 8h14l2 11 8 3 9-6 10 10-6 9 3 8 11 2v14l-11 2-3 8 6 9-10 10-9-6-8 3-2 11H43l-2-11-8-3-9 6-10-10 6-9-3-8-11-2V43l11-2 3-8-6-9 10-10 9 6 8-3zM50 35a15 15 0 1 0 0.01 0z"/>
    </svg>)";

    // An onColour of 0 means "not set": the button then keeps the look-and-feel's own colour for
    // the on state. Go Next and Stop All pass 0, as nothing here toggles them.
    void style (juce::TextButton& button, const juce::String& name, const juce::String& text, juce::uint32 colour,
                juce::uint32 onColour, juce::uint32 textOff, juce::uint32 textOn)
    {
        button.setName (name);
        button.setButtonText (text);
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (colour));

        if (onColour != 0)
            button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (onColour));

        button.setColour (juce::TextButton::textColourOffId, juce::Colour (textOff));
        button.setColour (juce::TextButton::textColourOnId, juce::Colour (textOn));
    }
}

CueListStatusBar::CueListStatusBar (CueListUi& cueTree, CueListManager& manager, DataModule& dm)
    : tree (cueTree), cueListManager (manager), dataModule (dm)
{
    style (goButton, "goButton", "Go Next", 0xff6cd048, 0, 0xff050505, 0xff0c0c0c);
    addAndMakeVisible (goButton);

    settingsButton = std::make_unique<IconButton> ("settingsButton", "Cue List Settings");
    const auto cog = createDrawableFromSvg (cogWheelSvg);
    settingsButton->setImages (cog.get(), nullptr, nullptr);
    addAndMakeVisible (*settingsButton);

    style (armButton, "armButton", "Armed", 0xffda8c8c, 0xffff445a, 0xff080808, 0xff0f0f0f);
    addAndMakeVisible (armButton);

    style (showModeButton, "showModeButton", "Edit Mode", 0xfffde5a9, 0xffff445a, 0xff0f0f0f, 0xff080808);
    addAndMakeVisible (showModeButton);

    style (stopAllButton, "stopAllButton", "Stop All", 0xffeb3266, 0, 0xff050505, 0xff0c0c0c);
    addAndMakeVisible (stopAllButton);

    // Stop All works through the application command, which is why buttonClicked has no branch for
    // it. The last argument turns off JUCE's generated tooltip, leaving room for the fixed one
    // below.
    if (commandManager != nullptr)
        stopAllButton.setCommandToTrigger (commandManager, UiComponent::stopAllCues, false);

    stopAllButton.setTooltip ("Stops all audio cues");

    for (juce::Button* button : { (juce::Button*) &goButton, (juce::Button*) settingsButton.get(), (juce::Button*) &armButton,
                                  (juce::Button*) &showModeButton, (juce::Button*) &stopAllButton })
        button->addListener (this);

    CueEditorContentBase::setTestIdsFromNames (*this);
    cueListManager.addChangeListener (this);
}

CueListStatusBar::~CueListStatusBar()
{
    // The manager is held by reference and must outlive the bar. It keeps a plain pointer to its
    // listeners, so the bar has to deregister before it goes.
    cueListManager.removeChangeListener (this);
}

void CueListStatusBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff505050));
}

// Go Next and Stop All sit at fixed places on the left, the other three are measured from the
// right edge. Stop All ends at 246 and the mode button starts at w - 194, so the two groups stay
// apart from a width of 440 upwards.
void CueListStatusBar::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    goButton.setBounds (2, 0, 166, h);
    settingsButton->setBounds (w - 32, 0, 32, h);
    armButton.setBounds (w - 108, 0, 74, h);
    showModeButton.setBounds (w - 194, 0, 84, h);
    stopAllButton.setBounds (174, 0, 72, h);
}

void CueListStatusBar::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* list = tree.getCueList();
    // Without the null test, no list shown and no list armed would compare equal and light the
    // button. The toggle is set silently because a notification would arrive in buttonClicked as a
    // click and switch the arming back.
    armButton.setToggleState (list != nullptr && list == cueListManager.getArmedList(), juce::dontSendNotification);

    const auto showMode = tree.isShowMode();
    showModeButton.setToggleState (showMode, juce::dontSendNotification);
    const juce::String modeText (showMode ? "Show Mode" : "Edit Mode");

    if (showModeButton.getButtonText() != modeText)
        showModeButton.setButtonText (modeText);

    // Both act on a list; with none they would do nothing the user could see.
    goButton.setEnabled (list != nullptr);
    settingsButton->setEnabled (list != nullptr);
}

void CueListStatusBar::goNext()
{
    auto* list = tree.getCueList();

    if (list == nullptr)
        return;

    // With no cue set as next, for instance after the end of the list, Go starts again from the
    // first cue.
    if (list->getNextCue() == nullptr)
        list->setNextCue (list->getFirstCue());

    // Read again after the fallback, so a list that still has no next cue fires nothing.
    if (auto* next = list->getNextCue())
        list->fireCue (next, true);
}

void CueListStatusBar::buttonClicked (juce::Button* button)
{
    auto* list = tree.getCueList();

    if (button == &goButton)
    {
        goNext();
    }
    else if (button == &armButton)
    {
        // Arms the shown list unless it is already the armed one, in which case it disarms it. If
        // another list is armed, the click arms this one.
        if (list != nullptr)
            cueListManager.setListArmed (list, list != cueListManager.getArmedList());
    }
    else if (button == &showModeButton)
    {
        if (list != nullptr)
        {
            list->setShowMode (! list->isShowMode());
            list->sendChangeMessage();
        }
    }
    else if (button == settingsButton.get())
    {
        // The window is made for the list shown at the click and stays with it, even if the tree
        // changes to another list while the call-out is open.
        if (list != nullptr)
            WindowBoundCallOut::launch (std::make_unique<CueListSettingsWindow> (*list, dataModule), *settingsButton);
    }
}
