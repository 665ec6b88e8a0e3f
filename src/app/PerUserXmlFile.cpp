/*
 * Reads an XML file through the bounded reader and, when that leaves a problem text, renames the
 * file and tells the user. The reading methods pass a failure to keepDamaged or tellUnreadable,
 * which write the log line and call report. Messages meet the handler in one process-wide record:
 * they are posted to the message thread, or wait there until setReportHandler hands them on.
 */
#include "app/PerUserXmlFile.h"
#include "app/BoundedXmlReader.h"
#include "engine/RegularFile.h"

#include <juce_events/juce_events.h>

namespace
{
    // The lock covers the handler and the waiting messages together, so a message is either posted
    // or found by the next setReportHandler.
    struct Reports
    {
        juce::CriticalSection lock;
        std::function<void (const juce::String&)> handler;
        juce::StringArray waiting;
    };

    Reports& getReports()
    {
        static Reports reports;
        return reports;
    }

    void deliver (std::function<void (const juce::String&)> handler, const juce::String& message)
    {
        // The lambda owns its copy of the handler, so a message already posted still reaches that
        // handler after another one is set.
        juce::MessageManager::callAsync ([handler = std::move (handler), message] { handler (message); });
    }

    void report (const juce::String& message)
    {
        auto& reports = getReports();
        const juce::ScopedLock sl (reports.lock);

        // Posting needs a message manager: until there is one, a message waits even when a handler
        // is set.
        if (reports.handler != nullptr && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            deliver (reports.handler, message);
        else
            reports.waiting.add (message);
    }
}

std::unique_ptr<juce::XmlElement> PerUserXmlFile::read (const juce::File& file, const juce::String& requiredTag,
                                                         const BoundedXmlReader::Budget& budget)
{
    juce::String problem;
    auto xml = BoundedXmlReader::readFile (file, problem, budget);

    if (xml != nullptr && requiredTag.isNotEmpty() && ! xml->hasTagName (requiredTag))
    {
        problem = "its outer element is \"" + xml->getTagName() + "\", not \"" + requiredTag + "\"";
        xml.reset();
    }

    if (problem.isNotEmpty())
        keepDamaged (file, problem);
    else if (file.isDirectory())
        tellUnreadable (file, "a folder stands in its place", file);

    return xml;
}

std::unique_ptr<juce::XmlElement> PerUserXmlFile::readUnlessEmpty (const juce::File& file, const juce::String& requiredTag,
                                                                    const BoundedXmlReader::Budget& budget)
{
    if (holdsNothing (file))
        return {};

    return read (file, requiredTag, budget);
}

bool PerUserXmlFile::holdsNothing (const juce::File& file)
{
    // Only a small file can be nothing but white space; a larger one is read (and bounded) as usual.
    constexpr juce::int64 largestBlank = 4096;

    // A pipe would block the read: it is left to read, which refuses it.
    return RegularFile::exists (file) && file.getSize() <= largestBlank && file.loadFileAsString().trim().isEmpty();
}

juce::File PerUserXmlFile::getDamagedCopyName (const juce::File& file, juce::Time when)
{
    auto name = file.getFileName() + ".damaged-" + when.formatted ("%Y-%m-%d_%H-%M-%S");
    auto copy = file.getSiblingFile (name);

    // A second file damaged within the same second gets "-2", a third "-3". The name must be free,
    // as juce::File::moveFileTo replaces a file already at its target.
    for (int n = 2; copy.exists(); ++n)
        copy = file.getSiblingFile (name + "-" + juce::String (n));

    return copy;
}

juce::File PerUserXmlFile::keepDamaged (const juce::File& file, const juce::String& problem)
{
    auto copy = getDamagedCopyName (file, juce::Time::getCurrentTime());

    // A rename, not a copy: nothing is written, so a full disk cannot lose the file.
    if (! file.moveFileTo (copy))
        copy = file;

    // A copy equal to the file tells tellUnreadable that the rename failed.
    tellUnreadable (file, problem, copy);
    return copy;
}

void PerUserXmlFile::tellUnreadable (const juce::File& file, const juce::String& problem, const juce::File& copy)
{
    juce::Logger::writeToLog ("Damaged per-user file " + file.getFullPathName() + " (" + problem + "), "
                              + (copy != file ? "kept as " + copy.getFullPathName() : juce::String ("left in place")));

    report ("The file \"" + file.getFileName() + "\" could not be read: " + problem + ".\n\n"
            + (copy != file ? "It was kept as \"" + copy.getFullPathName() + "\"" : "It was left at \"" + file.getFullPathName() + "\"")
            + " and the defaults are used in its place.");
}

void PerUserXmlFile::setReportHandler (std::function<void (const juce::String&)> handler)
{
    auto& reports = getReports();
    const juce::ScopedLock sl (reports.lock);
    reports.handler = std::move (handler);

    // Returns before the waiting messages are touched, so they stay for the next handler.
    if (reports.handler == nullptr)
        return;

    for (auto& message : reports.waiting)
        deliver (reports.handler, message);

    reports.waiting.clear();
}
