#pragma once

#include "app/BoundedXmlReader.h"

#include <functional>

/**
    Reads the XML files in the per-user folder (settings, key commands, plug-in lists, device set-up,
    recent projects and the like) through BoundedXmlReader, and keeps a damaged one for the user.

    A file that exists but cannot be read is renamed to "<name>.damaged-<date>" beside it, so the
    program starts with defaults in its place while nothing of it is lost. One line goes to the log and
    a message naming the file and its copy goes to the report handler: the program sets one once it
    has started, and messages from before then wait for it.

    May be called from any thread; the handler is called on the message thread.
*/
class PerUserXmlFile
{
public:
    /** The document element, or nullptr when the file is missing or was damaged (and is now set aside).
        With a tag given, a file whose document element has another tag counts as damaged. A folder in
        the file's place is reported and left where it is. The budget is the reader's (the per-user
        files' by default; a file with an attribute for each of many entries needs a larger one).
    */
    static std::unique_ptr<juce::XmlElement> read (const juce::File& file, const juce::String& requiredTag = {},
                                                   BoundedXmlReader::Budget budget = {});

    /** As read, but a file that holds nothing (no bytes, or only white space) counts as missing: it is
        neither set aside nor reported, as nothing of it could be lost. For a file whose emptiness only
        means "no entries yet" or "nothing stored". */
    static std::unique_ptr<juce::XmlElement> readUnlessEmpty (const juce::File& file, const juce::String& requiredTag = {},
                                                              BoundedXmlReader::Budget budget = {});

    /** True for a file that holds no bytes, or only white space. */
    static bool holdsNothing (const juce::File& file);

    /** Renames the file to "<name>.damaged-<date>" and reports it; returns the copy, or the file itself
        when it could not be renamed (it is then left where it is and only reported).
    */
    static juce::File keepDamaged (const juce::File& file, const juce::String& problem);

    /** Receives the message for each damaged file; messages that came before are handed on at once.
        An empty function stops the reports, which wait again for the next handler.
    */
    static void setReportHandler (std::function<void (const juce::String& message)> handler);

    /** The name a damaged copy gets at that time. */
    static juce::File getDamagedCopyName (const juce::File& file, juce::Time when);

private:
    /** Logs and reports the file as unreadable, kept as the copy (the file itself when left in place). */
    static void tellUnreadable (const juce::File& file, const juce::String& problem, const juce::File& copy);
};
