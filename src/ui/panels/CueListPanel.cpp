/*
 * Lists the manager's cue lists and turns clicks into calls on the manager or the window manager.
 * Rows are read from the manager whenever they are painted, and its change message makes the box
 * recount and redraw them. Renaming and deleting take two steps: an asynchronous prompt opens, and
 * its callback does the work later, on whatever still exists by then.
 */
#include "ui/panels/CueListPanel.h"
#include "ui/panels/PanelIcons.h"
#include "ui/cues/CueListWindowManager.h"
#include "ui/look/AskForName.h"
#include "ui/look/PaintListBoxRow.h"
#include "app/DataModule.h"
#include "cues/CueListManager.h"

namespace
{
    // The name serves twice, as the component's name and as its "test-id", so changing it also
    // changes what a search by that property finds.
    std::unique_ptr<IconButton> makeButton (const char* name, const char* tooltip, const char* image)
    {
        auto button = std::make_unique<IconButton> (name, tooltip);
        button->getProperties().set ("test-id", name);
        const auto drawable = PanelIcons::create (image);
        button->setImages (drawable.get(), nullptr, nullptr);
        return button;
    }
}

CueListPanel::CueListPanel (DataModule& dm, CueListWindowManager& windows)
    : PropertiesPanelBase (dm),
      cueListManager (dm.getCueListManager()),
      windowManager (windows)
{
    addButton = makeButton ("createButton", "Add new cue list", "AddGreen");
    renameButton = makeButton ("renameButton", "Rename the selected cue list", "Rename");
    deleteButton = makeButton ("deleteButton", "Delete the selected cue list", "TrashPink");

    buttonBar = std::make_unique<LiquidButtonBar>();
    buttonBar->setName ("buttonBar");
    buttonBar->getProperties().set ("test-id", "buttonBar");

    for (auto* button : { addButton.get(), renameButton.get(), deleteButton.get() })
    {
        button->addListener (this);
        buttonBar->addAndMakeVisible (button);
    }

    // ListBoxModel is a private base, so the conversion has to be made here inside the class;
    // make_unique could not do it.
    listBox = std::make_unique<juce::ListBox> ("cueListBox", static_cast<juce::ListBoxModel*> (this));
    listBox->getProperties().set ("test-id", "cueListBox");

    addAndMakeVisible (*buttonBar);
    addAndMakeVisible (*listBox);

    cueListManager.addChangeListener (this);
    // Comes after the bar and the box exist, because setSize() can run resized() at once and that
    // uses both.
    setSize (defaultWidth, defaultHeight);
}

CueListPanel::~CueListPanel()
{
    // Listening stops first, so that no change message can reach the callback once the list box is
    // gone. The bar then goes before the buttons, which it shows but does not own.
    cueListManager.removeChangeListener (this);
    listBox.reset();
    buttonBar.reset();
    addButton.reset();
    renameButton.reset();
    deleteButton.reset();
}

void CueListPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void CueListPanel::resized()
{
    const auto w = getWidth(), h = getHeight();
    // At 200 by 200 the box covers y 2 to 168 and the bar y 169 to 198, which leaves one pixel
    // between them.
    buttonBar->setBounds (2, h - 31, w - 4, 29);
    listBox->setBounds (2, 2, w - 4, h - 34);
}

//==============================================================================
int CueListPanel::getNumRows()
{
    return cueListManager.getNumCueLists();
}

void CueListPanel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // Between a removal and the refresh the row may stand for nothing.
    const auto* list = juce::isPositiveAndBelow (row, cueListManager.getNumCueLists()) ? cueListManager.getCueList (row) : nullptr;
    const auto text = list != nullptr ? list->getDisplayName() : juce::String ("*error*");

    paintListBoxRow (text, g, width, height, selected, juce::Colours::transparentBlack, juce::Colours::transparentBlack, 3);
}

void CueListPanel::listBoxItemDoubleClicked (int, const juce::MouseEvent&)
{
    // Works on the selected row, not the one passed in; without a selection the row is -1 and the
    // range check stops it.
    const auto row = listBox->getSelectedRow (0);

    if (juce::isPositiveAndBelow (row, cueListManager.getNumCueLists()))
        windowManager.showWindowForList (*cueListManager.getCueList (row));
}

void CueListPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // updateContent() picks up a changed number of rows; the repaint is needed as well, because a
    // rename changes a text but not the count.
    listBox->updateContent();
    listBox->repaint();
}

//==============================================================================
void CueListPanel::buttonClicked (juce::Button* button)
{
    if (button == addButton.get())
        addCueList();
    else if (button == renameButton.get())
        renameSelectedList();
    else if (button == deleteButton.get())
        deleteSelectedList();
}

void CueListPanel::addCueList()
{
    // A null result opens no window. The new row is not added here but comes with the manager's
    // change message.
    if (auto* list = cueListManager.addCueList())
        windowManager.showWindowForList (*list);
}

void CueListPanel::renameSelectedList()
{
    // Without a valid selection no prompt opens, whereas deleting asks its question in any case.
    const auto row = listBox->getSelectedRow (0);

    if (auto* list = juce::isPositiveAndBelow (row, cueListManager.getNumCueLists()) ? cueListManager.getCueList (row) : nullptr)
    {
        // By its id afterwards: the list, or the panel, may go while the prompt is open.
        askForNameAsync ("Rename Cue List", "New Name", list->getDisplayName(),
                         [safeThis = juce::Component::SafePointer<CueListPanel> (this), uid = list->getUid(), row] (const juce::String& name)
        {
            if (safeThis == nullptr)
                return;

            if (auto* stillThere = safeThis->cueListManager.getCueListById (uid))
            {
                stillThere->setCueName (name);
                // Sent by hand after the new name is set, so that the manager's listeners hear of
                // it. JUCE delivers it later from the message loop, not within this call.
                safeThis->cueListManager.sendChangeMessage();
            }

            // Redraws without waiting for that message. The index dates from the opening of the
            // prompt, so after a reordering it is the message's full refresh that shows the new
            // name in the right row.
            safeThis->listBox->repaintRow (row);
        });
    }
}

void CueListPanel::deleteSelectedList()
{
    const auto row = listBox->getSelectedRow (0);
    const auto* list = juce::isPositiveAndBelow (row, cueListManager.getNumCueLists()) ? cueListManager.getCueList (row) : nullptr;
    const juce::String question ("Do you want to delete the selected cue list?");

    // The question comes also without a selection; only the answer then does nothing. By its id
    // afterwards: the lists, or the panel, may have changed while the question was open.
    juce::AlertWindow::showAsync (juce::MessageBoxOptions().withIconType (juce::MessageBoxIconType::QuestionIcon)
                                      .withTitle (question).withMessage (question).withButton ("Yes").withButton ("No")
                                      .withAssociatedComponent (this),
                                  [safeThis = juce::Component::SafePointer<CueListPanel> (this),
                                   selected = list != nullptr, uid = list != nullptr ? list->getUid() : 0u] (int result)
    {
        // The uid is 0 when nothing was selected, and the flag keeps that 0 from being looked up
        // as if it were an id. A list removed in the meantime is not found, and nothing happens.
        if (auto* chosen = safeThis != nullptr && selected && result != 0 ? safeThis->cueListManager.getCueListById (uid) : nullptr)
            safeThis->cueListManager.removeCueList (chosen);
    });
}
