#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

/**
    The content of the "New Project" dialog: "Empty Project" and then one row per file of the templates
    folder, with the description that a template carries. The folder is listed on a thread of its own,
    and the rows are rebuilt on the message thread whenever the listing changes. Each file is read as a
    project is opened, within the same limits, so that every template the program can open shows its
    description; the listing changes at every step of its scan, so a file is read again only when its
    size or modification time has changed, and a row is handed on, not copied. "New Project" hands the
    selected row's file (an empty file for "Empty Project" or no selection) to the choice callback and
    closes the dialog; "Cancel" closes it.
*/
class TemplateBrowser  : public juce::Component,
                         public juce::ListBoxModel,
                         public juce::ChangeListener,
                         public juce::Button::Listener
{
public:
    using ChoiceCallback = std::function<void (const juce::File&)>;

    /** Starts listing the folder at once. */
    TemplateBrowser (ChoiceCallback onChoose, const juce::File& templatesFolder);
    ~TemplateBrowser() override;

    /** Opens the "New Project" dialog over the folder without waiting; the dialog owns the browser. */
    static juce::DialogWindow* launchAsync (ChoiceCallback onChoose, const juce::File& templatesFolder);

    /** The rows: "template" children with "Name", "Path" and, for project files, the file's root
        properties (among them "description"). */
    const juce::ValueTree& getTemplateList() const noexcept   { return templateList; }

    void paint (juce::Graphics&) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;

private:
    /** The row made from a file, with the size and modification time it had when it was read. */
    struct ReadFile
    {
        juce::int64 size = -1;
        juce::Time modified;
        juce::ValueTree row;
    };

    juce::ValueTree rowFor (const juce::File&);

    ChoiceCallback onChoose;
    std::map<juce::String, ReadFile> readFiles;

    juce::ValueTree templateList { "templateList" };
    std::unique_ptr<juce::TimeSliceThread> searchThread;
    std::unique_ptr<juce::DirectoryContentsList> directoryList;
    juce::TextButton newButton { "newButton" };
    juce::TextButton cancelButton { "cancelButton" };
    juce::ListBox listBox { "templateList", this };
    juce::Label projectLabel { "projectLabel", "New Project" };
    juce::Label tempLabel { "tempLabel", "Templates:" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TemplateBrowser)
};
