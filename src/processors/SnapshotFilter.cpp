#include "processors/SnapshotFilter.h"
#include "processors/GlobalSnapshotList.h"
#include "app/BoundedXmlReader.h"
#include "app/SnapshotFilterIDs.h"

#include <map>

namespace
{
    // Ids are unsigned: 4000000000 is stored under that name, never as a negative number.
    juce::Identifier processorAttribute (juce::uint32 processorId)
    {
        return juce::String (processorId);
    }

    const std::map<juce::String, std::vector<juce::Identifier>>& getGroups()
    {
        static const std::map<juce::String, std::vector<juce::Identifier>> groups {
            { "SignalChains",   { SnapshotFilterIDs::chainSettings, SnapshotFilterIDs::chainOrder, SnapshotFilterIDs::chainName } },
            { "MIDI",           { SnapshotFilterIDs::midiModifers, SnapshotFilterIDs::midiFilter, SnapshotFilterIDs::midiKeyZone } },
            { "Controllermaps", { SnapshotFilterIDs::controllerMap } },
            { "Routing",        { SnapshotFilterIDs::audioPatch, SnapshotFilterIDs::midiPatch } } };

        return groups;
    }

    // In XML text a name beginning with a digit carries this mark while the framework handles it.
    const juce::String digitNameMark ("digitName_");

    bool beginsWithDigit (juce::String::CharPointerType text)
    {
        return juce::CharacterFunctions::isDigit (*text);
    }

    /** Renames, in the tree and all its children, each property named by a number to its marked form
        (mark) or back, keeping the order of the properties. */
    void renameNumberedProperties (juce::ValueTree tree, bool mark)
    {
        juce::NamedValueSet renamed;
        bool anyRenamed = false;

        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto property = tree.getPropertyName (i);
            auto newName = property.toString();

            if (mark && beginsWithDigit (newName.getCharPointer()))
                newName = digitNameMark + newName;
            else if (! mark && newName.startsWith (digitNameMark)
                      && beginsWithDigit (newName.getCharPointer() + digitNameMark.length()))
                newName = newName.substring (digitNameMark.length());

            anyRenamed = anyRenamed || newName != property.toString();
            renamed.set (newName, tree[property]);
        }

        if (anyRenamed)
        {
            tree.removeAllProperties (nullptr);

            for (const auto& property : renamed)
                tree.setProperty (property.name, property.value, nullptr);
        }

        for (auto child : tree)
            renameNumberedProperties (child, mark);
    }

    /** The XML text with every attribute name inside its tags replaced by rename (name); quoted
        values, text, comments and character data stay as they are. */
    template <typename Rename>
    juce::String renameAttributes (const juce::String& text, Rename&& rename)
    {
        juce::MemoryOutputStream out;
        auto p = text.getCharPointer();
        bool inTag = false, afterSpace = false;
        juce::juce_wchar quote = 0;

        auto startsWith = [&p] (const char* s) { return p.compareUpTo (juce::CharPointer_ASCII (s), (int) strlen (s)) == 0; };
        auto copyChar = [&p, &out] { out << juce::String::charToString (p.getAndAdvance()); };

        while (! p.isEmpty())
        {
            if (! inTag)
            {
                if (startsWith ("<!--") || startsWith ("<![CDATA["))
                {
                    const auto* end = startsWith ("<!--") ? "-->" : "]]>";

                    while (! p.isEmpty() && ! startsWith (end))
                        copyChar();

                    for (int i = 0; i < 3 && ! p.isEmpty(); ++i)
                        copyChar();

                    continue;
                }

                inTag = *p == '<';
                afterSpace = false;
                copyChar();
            }
            else if (quote != 0)
            {
                quote = *p == quote ? 0 : quote;
                copyChar();
            }
            else if (juce::CharacterFunctions::isWhitespace (*p))
            {
                afterSpace = true;
                copyChar();
            }
            else
            {
                if (afterSpace && *p != '/' && *p != '?' && *p != '>' && *p != '=' && *p != '"' && *p != '\'')
                {
                    const auto start = p;

                    while (! p.isEmpty() && *p != '=' && *p != '>' && *p != '/' && ! juce::CharacterFunctions::isWhitespace (*p))
                        ++p;

                    out << rename (juce::String (start, p));
                }
                else
                {
                    quote = (*p == '"' || *p == '\'') ? *p : 0;
                    inTag = *p != '>';
                    copyChar();
                }

                afterSpace = false;
            }
        }

        return out.toString();
    }
}

SnapshotFilter::SnapshotFilter (GlobalSnapshot* o)
    : owner (o), filterTree (SnapshotFilterIDs::snapshotFilter)
{
    // Building a filter is no edit of the user's: every restore builds one, so it stays out of the undo history.
    filterTree.addChild (juce::ValueTree (SnapshotFilterIDs::globalFilter), 0, nullptr);
    filterTree.addChild (juce::ValueTree (SnapshotFilterIDs::pluginFilter), 1, nullptr);
}

SnapshotFilter::~SnapshotFilter() = default;

void SnapshotFilter::notifyOwner() const
{
    if (auto* snapshot = owner.get())
        if (auto* list = snapshot->getOwner())
            list->notifySnapshotsChanged();
}

void SnapshotFilter::setFilterTree (const juce::ValueTree& newTree)
{
    filterTree = newTree.createCopy();
    notifyOwner();
}

bool SnapshotFilter::isFlagSet (const juce::Identifier& flag) const
{
    return (bool) filterTree.getChildWithName (SnapshotFilterIDs::globalFilter).getProperty (flag, false);
}

void SnapshotFilter::setGlobalFilterFlag (const juce::Identifier& flag, int value, juce::UndoManager* undo)
{
    if (auto globalFilter = filterTree.getChildWithName (SnapshotFilterIDs::globalFilter); globalFilter.isValid())
        globalFilter.setProperty (flag, value != 0, undo);

    notifyOwner();
}

void SnapshotFilter::setProcessorFilterState (juce::uint32 processorId, int state, juce::UndoManager* undo)
{
    filterTree.getChildWithName (SnapshotFilterIDs::pluginFilter)
              .setProperty (processorAttribute (processorId), state != 0, undo);
    notifyOwner();
}

int SnapshotFilter::getProcessorFilterState (const juce::ValueTree& tree, juce::uint32 processorId)
{
    return static_cast<int> (tree.getChildWithName (SnapshotFilterIDs::pluginFilter)
                                 .getProperty (processorAttribute (processorId), 0));
}

void SnapshotFilter::setGroupFiltered (const juce::String& group, int value, juce::UndoManager* undo)
{
    if (const auto found = getGroups().find (group); found != getGroups().end())
        for (const auto& flag : found->second)
            setGlobalFilterFlag (flag, value, undo);

    notifyOwner();
}

int SnapshotFilter::getGroupState (const juce::String& group) const
{
    // The controller maps are one flag, read directly.
    const auto found = getGroups().find (group);

    if (found == getGroups().end() || group == "Controllermaps")
        return 0;

    const auto& flags = found->second;
    const auto numSet = std::count_if (flags.begin(), flags.end(), [this] (const auto& flag) { return isFlagSet (flag); });

    return numSet == 0 ? 0 : (numSet == (long) flags.size() ? 2 : 1);
}

void SnapshotFilter::writeToValueTree (juce::ValueTree& parent) const
{
    parent.setProperty (SnapshotFilterIDs::name, name, nullptr);
    parent.addChild (filterTree.createCopy(), 0, nullptr);
}

void SnapshotFilter::readFromValueTree (const juce::ValueTree& parent)
{
    if (! parent.isValid())
        return;

    name = parent.getProperty (SnapshotFilterIDs::name, "Filter").toString();
    filterTree = parent.getChild (0).createCopy();
    notifyOwner();
}

juce::String SnapshotFilter::toXmlText (const juce::ValueTree& tree)
{
    auto marked = tree.createCopy();
    renameNumberedProperties (marked, true);

    return renameAttributes (marked.toXmlString(), [] (const juce::String& name)
    {
        return name.startsWith (digitNameMark) ? name.substring (digitNameMark.length()) : name;
    });
}

juce::ValueTree SnapshotFilter::fromXmlText (const juce::String& text)
{
    const auto xml = BoundedXmlReader::parse (renameAttributes (text, [] (const juce::String& name)
    {
        return beginsWithDigit (name.getCharPointer()) ? digitNameMark + name : name;
    }), BoundedXmlReader::valueTreeBudget());

    if (xml == nullptr)
        return {};

    auto tree = juce::ValueTree::fromXml (*xml);
    renameNumberedProperties (tree, false);
    return tree;
}
