#include "ui/views/LiveCueList.h"
#include "cues/CueListManager.h"
#include "ui/cues/CueEditorContentBase.h"
#include "ui/cues/CueListComponent.h"
#include "ui/cues/CueListWindowManager.h"
#include "ui/look/IconButton.h"
#include "ui/look/SvgDrawable.h"

namespace
{
    const char* const plusSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
        <rect x="39.29" y="0" width="21.42" height="100" rx="7.14" ry="7.14" fill="#48E87D"/>
        <rect x="0" y="39.29" width="100" height="21.42" rx="7.14" ry="7.14" fill="#48E87D"/>
    </svg>)";
}

LiveCueList::LiveCueList (DataModule& dataModule, CueListWindowManager& windows, CueListManager& lists)
    : windowManager (windows), cueListManager (lists)
{
    setName ("LiveCueList");
    getProperties().set ("test-id", "LiveCueList");

    CueEditorContentBase::styleComboBox (comboList);
    comboList.addListener (this);
    addAndMakeVisible (comboList);

    CueEditorContentBase::styleLabel (caption);
    addAndMakeVisible (caption);

    cueUi = std::make_unique<CueListComponent> (cueListManager, dataModule);
    cueUi->setName ("cueUi");
    addAndMakeVisible (*cueUi);

    addButton = std::make_unique<IconButton> ("addButton", "Add new cue list");
    const auto plus = createDrawableFromSvg (plusSvg);
    addButton->setImages (plus.get(), plus.get(), nullptr);
    addButton->addListener (this);
    addAndMakeVisible (*addButton);

    CueEditorContentBase::setTestIdsFromNames (*this);
    cueListManager.addChangeListener (this);
    windowManager.addChangeListener (this);

    updateCueListSelector();
    showCueList (nullptr);
    setSize (600, 400);
}

LiveCueList::~LiveCueList()
{
    cueListManager.removeChangeListener (this);
    windowManager.removeChangeListener (this);
}

void LiveCueList::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1c1c20));
}

void LiveCueList::resized()
{
    const auto w = getWidth();
    comboList.setBounds (w - 221, 2, 182, 24);
    caption.setBounds (w - 341, 2, 120, 24);
    addButton->setBounds (w - 34, 2, 30, 24);
    cueUi->setBounds (0, 27, w, getHeight() - 28);
}

//==============================================================================
CueList* LiveCueList::findList (int uid) const
{
    // Ids travel as the chooser's signed item ids: a list id with the top bit set (lists of older
    // files have them) reads negative there. Only 0 stands for no list.
    return uid != 0 ? cueListManager.getCueListById ((juce::uint32) uid) : nullptr;
}

void LiveCueList::showCueList (CueList* list)
{
    cueUi->setCueList (list);
    cueUi->setVisible (list != nullptr);
    windowManager.setSelectedLiveListId (list != nullptr ? (int) list->getUid() : 0);
}

void LiveCueList::updateCueListSelector()
{
    auto* shown = cueUi->getCueList();
    const auto current = shown != nullptr && findList ((int) shown->getUid()) != nullptr ? (int) shown->getUid() : 0;

    comboList.clear (juce::dontSendNotification);

    for (int i = 0; i < cueListManager.getNumCueLists(); ++i)
        if (auto* list = cueListManager.getCueList (i))
            comboList.addItem (list->getDisplayName(), (int) list->getUid());

    if (current != 0)
    {
        comboList.setSelectedId (current, juce::sendNotificationAsync);
        return;
    }

    // The shown list is gone, or none was shown: the view shows none, as the chooser's choice says once
    // the messages already on their way have come (a recalled live list among them). Only 0 chooses
    // none; any other id, -1 too, may be a list's, so no id is chosen just to have the chooser tell.
    comboList.setSelectedId (0, juce::dontSendNotification);

    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<LiveCueList> (this)]
    {
        if (safeThis != nullptr)
            safeThis->comboBoxChanged (&safeThis->comboList);
    });
}

//==============================================================================
void LiveCueList::comboBoxChanged (juce::ComboBox*)
{
    auto* list = findList (comboList.getSelectedId());

    // The box is refilled on every change of the lists, and then announces the list already shown:
    // showing it again would rebuild all its rows on each edit of a cue.
    if (list != nullptr && list == cueUi->getCueList())
        return;

    showCueList (list);
}

void LiveCueList::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &windowManager)
        showCueList (findList (windowManager.getSelectedLiveListId()));

    updateCueListSelector();
}

void LiveCueList::buttonClicked (juce::Button*)
{
    showCueList (cueListManager.addCueList());
}
