/*
 * Child order in the tree is the order of recency, with index 0 the newest. The constructor loads
 * the list, add() puts a path in front, trims the tail and writes the whole list, and getFile()
 * looks entries up by position. Edits made through getTree() are written here only by the next
 * add().
 */
#include "app/RecentProjects.h"
#include "app/AppSupportFolder.h"
#include "app/PerUserXmlFile.h"

namespace
{
    const juce::Identifier recentProjectsTree ("RecentProjectsTree");
    const juce::Identifier projectFile ("ProjectFile");
    const juce::Identifier fileProperty ("file");
}

RecentProjects::RecentProjects()
    : tree (recentProjectsTree)
{
    // The element's tag is not checked. An empty file is an empty list, not damage: there is nothing
    // of it to keep or to tell the user about.
    if (auto xml = PerUserXmlFile::readUnlessEmpty (getListFile()))
        tree = juce::ValueTree::fromXml (*xml);
}

RecentProjects::~RecentProjects() = default;

juce::File RecentProjects::getListFile()
{
    return getAppSupportFile ("RecentProjects.xml");
}

juce::File RecentProjects::getFile (int index) const
{
    if (! juce::isPositiveAndBelow (index, tree.getNumChildren()))
        return {};

    const auto path = tree.getChild (index)[fileProperty].toString();
    return path.isNotEmpty() ? juce::File (path) : juce::File();
}

void RecentProjects::add (const juce::File& file)
{
    const auto path = file.getFullPathName();
    bool found = false;

    for (int i = 0; i < tree.getNumChildren(); ++i)
    {
        if (tree.getChild (i)[fileProperty].toString() == path)
        {
            // Moving index 2 of A, B, C to 0 gives C, A, B: nothing after i shifts, so the loop
            // can go on.
            tree.moveChild (i, 0, nullptr);
            found = true;
        }
    }

    if (! found)
    {
        juce::ValueTree entry (projectFile);
        entry.setProperty (fileProperty, path, nullptr);
        tree.addChild (entry, 0, nullptr);
    }

    // An eleventh entry pushes out the one at index 10; a longer list from the file is cut too.
    while (tree.getNumChildren() > maxEntries)
        tree.removeChild (tree.getNumChildren() - 1, nullptr);

    if (auto xml = tree.createXml())
        xml->writeTo (getListFile());
}
