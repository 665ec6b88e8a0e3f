#include "ui/shell/TemplateBrowser.h"
#include "app/BoundedTreeReader.h"
#include "app/ProjectIDs.h"
#include "ui/shell/DialogHelpers.h"

namespace
{
    const juce::Colour browserBackground (0xff313131);
    const juce::Identifier templateId ("template");
    const juce::Identifier templateNameId ("Name");
    const juce::Identifier pathId ("Path");
    constexpr int stopTimeoutMs = 100;

    juce::ValueTree makeRow (const juce::String& name, const juce::String& path)
    {
        juce::ValueTree row (templateId);
        row.setProperty (templateNameId, name, nullptr);
        row.setProperty (pathId, path, nullptr);
        return row;
    }

    /** A row for a listed file: a project file lends it all its root properties (the description among
        them); any other file is listed by its name alone. Only the root is read: a large template costs
        the browser no more than a small one. */
    juce::ValueTree makeRow (const juce::File& file)
    {
        juce::ValueTree row (templateId);

        if (auto read = BoundedTreeReader::readFileRoot (file, ProjectIDs::velmoraProjectFile); read.status == BoundedTreeReader::ok)
            row.copyPropertiesFrom (read.tree, nullptr);

        row.setProperty (templateNameId, file.getFileNameWithoutExtension(), nullptr);
        row.setProperty (pathId, file.getFullPathName(), nullptr);
        return row;
    }
}

TemplateBrowser::TemplateBrowser (ChoiceCallback callback, const juce::File& templatesFolder)
    : onChoose (std::move (callback)),
      searchThread (std::make_unique<juce::TimeSliceThread> ("TemplateSearchThread"))
{
    searchThread->startThread();
    directoryList = std::make_unique<juce::DirectoryContentsList> (nullptr, *searchThread);
    directoryList->setIgnoresHiddenFiles (true);
    directoryList->addChangeListener (this);
    directoryList->setDirectory (templatesFolder, false, true);

    newButton.setButtonText ("New Project");
    cancelButton.setButtonText ("Cancel");
    listBox.setRowHeight (48);

    addDialogChild (*this, newButton, this);
    addDialogChild (*this, cancelButton, this);
    addDialogChild (*this, listBox);
    setUpDialogLabel (*this, projectLabel, 24.0f, { 4, 2, 164, 24 });
    setUpDialogLabel (*this, tempLabel, 15.0f, { 4, 32, 150, 24 });

    setSize (400, 400);
}

TemplateBrowser::~TemplateBrowser()
{
    // The listing must not report to a browser that is going away.
    directoryList->removeChangeListener (this);
    searchThread->stopThread (stopTimeoutMs);
    directoryList.reset();
    searchThread.reset();

    newButton.removeListener (this);
    cancelButton.removeListener (this);
}

juce::DialogWindow* TemplateBrowser::launchAsync (ChoiceCallback onChoose, const juce::File& templatesFolder)
{
    return launchDialogAsync ("New Project", std::make_unique<TemplateBrowser> (std::move (onChoose), templatesFolder));
}

void TemplateBrowser::paint (juce::Graphics& g)
{
    g.fillAll (browserBackground);
}

void TemplateBrowser::resized()
{
    const auto w = getWidth(), h = getHeight();
    newButton.setBounds (w - 245, h - 55, 164, 48);
    cancelButton.setBounds (w - 81, h - 55, 78, 48);
    listBox.setBounds (2, 56, w - 4, h - 120);
}

int TemplateBrowser::getNumRows()
{
    return templateList.getNumChildren();
}

void TemplateBrowser::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    const auto entry = templateList.getChild (row);

    if (! entry.isValid())
        return;

    g.fillAll (juce::Colour (0xff3c3c3c));
    g.setColour (juce::Colours::black);
    g.drawRect (0, 0, width, height, 1);

    if (rowIsSelected)
        g.fillAll (juce::Colour (0x80a9b3c2));

    g.setColour (rowIsSelected ? juce::Colours::black : juce::Colours::white);
    g.setFont (20.0f);
    g.drawFittedText (entry[templateNameId].toString(), 8, 4, width - 3, height / 2, juce::Justification::centredLeft, 1, 0.8f);

    g.setColour (juce::Colour (rowIsSelected ? 0xff0f0f0f : 0xff969696));
    g.setFont (13.0f);
    g.drawFittedText (entry[ProjectIDs::description].toString(), 8, height / 2, width - 3, height / 2,
                      juce::Justification::centredLeft, 1, 0.8f);
}

void TemplateBrowser::changeListenerCallback (juce::ChangeBroadcaster*)
{
    templateList.removeAllChildren (nullptr);
    templateList.appendChild (makeRow ("Empty Project", {}), nullptr);

    for (int i = 0; i < directoryList->getNumFiles(); ++i)
        templateList.appendChild (rowFor (directoryList->getFile (i)), nullptr);

    listBox.updateContent();
    listBox.repaint();
}

juce::ValueTree TemplateBrowser::rowFor (const juce::File& file)
{
    // The listing changes at every step of its scan; each template is read once, not at each step.
    // The row itself goes back into the list (the list let go of it first): a copy would copy every
    // property of a large template's root at each step.
    const auto size = file.getSize();
    const auto modified = file.getLastModificationTime();
    auto& known = readFiles[file.getFullPathName()];

    if (! known.row.isValid() || known.size != size || known.modified != modified)
        known = { size, modified, makeRow (file) };

    return known.row;
}

void TemplateBrowser::buttonClicked (juce::Button* button)
{
    if (button == &newButton)
    {
        if (onChoose != nullptr)
        {
            const auto path = templateList.getChild (listBox.getLastRowSelected())[pathId].toString();
            onChoose (path.isEmpty() ? juce::File() : juce::File (path));
        }

        closeDialogOf (*this, 1);
    }
    else if (button == &cancelButton)
    {
        closeDialogOf (*this, 0);
    }
}
