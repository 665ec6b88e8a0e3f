/*
 * Checks that LV2 bundles in the user's folder which could crash or block the LV2 library are
 * found and kept away from it. Lv2BundleCheck is tested on texts and on single bundles;
 * Lv2UserBundles is tested on a whole "~/.lv2" folder, up to the plug-ins that the format it
 * creates then finds. The last test follows a refused bundle into the plug-in list file. The tests
 * with folders put a TemporaryHome in place first, because the user's folder is looked up through
 * HOME, and write their bundles before the code under test looks.
 */
#include <gtest/gtest.h>

#include "processors/Lv2BundleCheck.h"
#include "processors/Lv2UserBundles.h"
#include "processors/PluginTypeManager.h"
#include "processors/TestProcessor.h"

#include <sys/stat.h>

#include <iterator>
#include <map>

namespace
{
    const juce::String header ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n");

    // The smallest description that makes a search list the plug-in. The tests never create
    // "plugin.so", so a plug-in is found by its description alone.
    juce::String plugin (const juce::String& uri)
    {
        return header + "<" + uri + "> a lv2:Plugin ; lv2:binary <plugin.so> .\n";
    }

    /** A statement whose object nests blank nodes levels deep: "[ <p> [ <p> ... ] ]". */
    juce::String nestedBlankNodes (int levels)
    {
        juce::MemoryOutputStream text;
        // The text starts with a complete plug-in description, so a bundle read in spite of its
        // depth would show up in a search as "urn:velmora:test:deep". For 2 levels the object is
        // "[ <urn:p> [ <urn:p> 1 ] ]".
        text << plugin ("urn:velmora:test:deep") << "<urn:velmora:test:deep> <urn:p> ";

        for (int i = 0; i < levels; ++i)
            text << "[ <urn:p> ";

        text << "1";

        for (int i = 0; i < levels; ++i)
            text << " ]";

        text << " .\n";
        return text.toString();
    }

    juce::String checkText (const juce::String& text)
    {
        // The stream reads the string's own bytes without copying them, so the text must outlive
        // it, as it does here until the check returns.
        juce::MemoryInputStream in (text.toRawUTF8(), text.getNumBytesAsUTF8(), false);
        return Lv2BundleCheck::checkNesting (in);
    }

    /** A HOME of the test's own while it lives. */
    struct TemporaryHome
    {
        // HOME belongs to the whole process, so its old value is read before it is replaced, and
        // only one such object should live at a time. Whatever is to see the new folder must be
        // created after this one.
        TemporaryHome()
        {
            folder.createDirectory();
            previous = juce::SystemStats::getEnvironmentVariable ("HOME", {});
            ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        }

        ~TemporaryHome()
        {
            ::setenv ("HOME", previous.toRawUTF8(), 1);
            folder.deleteRecursively();
        }

        // Creates the bundle's folder, and ".lv2" with it, when it is not there yet. Asking again
        // for the same name gives the same folder, so a test can add several files to one bundle.
        juce::File bundle (const juce::String& name) const
        {
            auto b = folder.getChildFile (".lv2").getChildFile (name);
            b.createDirectory();
            return b;
        }

        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("lv2-home", {}) };
        juce::String previous;
    };
}

// Each text is checked on its own, and an empty problem means that it passes. The limit itself is
// still allowed: with 64 levels, 64 pass and 65 are refused.
TEST (Lv2BundleCheck, NestingCountsBlankNodesAndListsButNotBracketsInCommentsIrisOrStrings)
{
    const auto limit = Lv2BundleCheck::maxDepth;
    const auto deep = "its blank nodes or lists nest deeper than " + juce::String (limit) + " levels";

    struct Case { const char* what; juce::String text; juce::String problem; };
    // Some texts end with brackets left open, which is no problem in itself; only the depth
    // counts. In "brackets in text" exactly the limit follows the comment, IRI and strings, so a
    // single bracket counted from those would refuse it. In "after an empty string" the two quotes
    // must not be taken for the start of a long string, which would swallow the brackets behind
    // them.
    const Case cases[] = {
        { "a plug-in's description",    plugin ("urn:a") + "<urn:a> lv2:port [ a lv2:InputPort ; lv2:index 0 ] .", {} },
        { "blank nodes at the limit",   nestedBlankNodes (limit), {} },
        { "one level more",             nestedBlankNodes (limit + 1), deep },
        { "20,000 levels",              nestedBlankNodes (20000), deep },
        { "lists count too",            header + "<urn:a> <urn:p> " + juce::String::repeatedString ("(", limit + 1) + " .", deep },
        { "closed levels free room",    juce::String::repeatedString ("[ ] ", 1000) + juce::String::repeatedString ("(", limit), {} },
        { "brackets in text",           "# [[[[\n<urn:[[[[> <urn:p> \"[[[[\\\"[[\" , '[[[' , \"\"\"[[[\n\"[[\"\"\" , '''[[''' , \"\" .\n"
                                            + juce::String::repeatedString ("[", limit), {} },
        { "after an empty string",      "<urn:a> <urn:p> \"\" , " + juce::String::repeatedString ("[", limit + 1), deep },
    };

    for (const auto& c : cases)
        EXPECT_EQ (checkText (c.text), c.problem) << c.what;
}

// A manifest nesting 20,000 blank nodes in "~/.lv2" crashed the program about a second after every
// start, and a manifest that is a FIFO blocked the start for good. Such bundles are left out of the LV2
// format, and named; the bundles beside them are read.
TEST (Lv2UserBundles, BrokenBundlesOfTheUsersFolderAreLeftOutAndTheOthersRead)
{
    const TemporaryHome home;
    ASSERT_TRUE (home.bundle ("good.lv2").getChildFile ("manifest.ttl").replaceWithText (plugin ("urn:velmora:test:good")));
    ASSERT_TRUE (home.bundle ("deep.lv2").getChildFile ("manifest.ttl").replaceWithText (nestedBlankNodes (20000)));
    // Opening a FIFO for reading waits until something opens it for writing. Nothing does so here,
    // so code that opened this manifest without looking at its kind would hang the test.
    ASSERT_EQ (::mkfifo (home.bundle ("fifo.lv2").getChildFile ("manifest.ttl").getFullPathName().toRawUTF8(), 0600), 0);
    // This manifest is harmless and does not name "plugin.ttl". The bundle is refused all the
    // same, as the files at its top level are checked whether or not something names them.
    ASSERT_TRUE (home.bundle ("seeAlso.lv2").getChildFile ("manifest.ttl").replaceWithText (plugin ("urn:velmora:test:seeAlso")));
    ASSERT_TRUE (home.bundle ("seeAlso.lv2").getChildFile ("plugin.ttl").replaceWithText (nestedBlankNodes (5000)));

    Lv2UserBundles bundles;
    juce::StringArray refused;

    for (const auto& r : bundles.getRefusedBundles())
        refused.add (r.bundle.getFileName() + ": " + r.problem);

    // The order in which a folder's entries are listed is not fixed, so the lines are sorted
    // before they are compared.
    refused.sort (false);
    EXPECT_EQ (refused, juce::StringArray ({ "deep.lv2: \"manifest.ttl\": its blank nodes or lists nest deeper than 64 levels",
                                             "fifo.lv2: \"manifest.ttl\" is not a regular file",
                                             "seeAlso.lv2: \"plugin.ttl\": its blank nodes or lists nest deeper than 64 levels" }));

    auto format = bundles.createFormat();
    ASSERT_NE (format, nullptr);
    // Creating the format must leave HOME as it was, since the rest of the process reads the same
    // variable.
    EXPECT_EQ (juce::SystemStats::getEnvironmentVariable ("HOME", {}), home.folder.getFullPathName()) << "HOME is set back";

    // The default locations go through getSearchPath first, so that the search passes by the
    // refused bundles.
    const auto found = format->searchPathsForPlugins (bundles.getSearchPath (format->getDefaultLocationsToSearch()), true, false);
    EXPECT_TRUE (found.contains ("urn:velmora:test:good"));
    EXPECT_FALSE (found.contains ("urn:velmora:test:deep"));
    // A bundle is left out as a whole: this plug-in is missing although the manifest that declares
    // it has nothing wrong with it.
    EXPECT_FALSE (found.contains ("urn:velmora:test:seeAlso"));
}

// The counterpart of the test above: with nothing refused, getSearchPath has to hand back the
// default locations unchanged, and a search of them finds the plug-in.
TEST (Lv2UserBundles, WithoutBrokenBundlesTheUsersFolderIsReadAsItIs)
{
    const TemporaryHome home;
    ASSERT_TRUE (home.bundle ("good.lv2").getChildFile ("manifest.ttl").replaceWithText (plugin ("urn:velmora:test:good")));

    Lv2UserBundles bundles;
    EXPECT_TRUE (bundles.getRefusedBundles().empty());

    auto format = bundles.createFormat();
    const auto defaults = format->getDefaultLocationsToSearch();
    EXPECT_EQ (bundles.getSearchPath (defaults).toString(), defaults.toString());
    EXPECT_TRUE (format->searchPathsForPlugins (defaults, true, false).contains ("urn:velmora:test:good"));
}

// The LV2 library reads every file that an "rdfs:seeAlso" of a read file names, wherever it lies: a
// manifest declaring a specification whose data was 20,000 blank nodes deep in a subfolder crashed every
// start, one naming a FIFO blocked it. Each file reached is checked as the top-level ones are and must
// lie inside the bundle.
TEST (Lv2UserBundles, EveryFileThatADescriptionNamesIsCheckedAndMustLieInsideTheBundle)
{
    const TemporaryHome home;
    // This folder lies in the temporary home but beside ".lv2", so it is outside every bundle and
    // still goes when the home is deleted.
    const auto elsewhere = home.folder.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    // The file holds only a prefix line, so a bundle that names it can be refused only for where
    // the file lies, not for its content.
    ASSERT_TRUE (elsewhere.getChildFile ("plain.ttl").replaceWithText (header));
    // The full path begins with a slash, so the URI has three after "file:".
    const auto outsideUri = "file://" + elsewhere.getChildFile ("plain.ttl").getFullPathName();

    const juce::String prefixes = header + "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n";
    const auto specification = [&] (const juce::String& seeAlso)
    {
        return prefixes + "<urn:velmora:test:spec> a lv2:Specification ; rdfs:seeAlso " + seeAlso + " .\n";
    };
    const auto deep = nestedBlankNodes (20000);
    const juce::String tooDeep ("its blank nodes or lists nest deeper than 64 levels");

    struct Case
    {
        const char* bundle;
        juce::String manifest;
        // The text "LINK" makes a symbolic link to the plain file outside the bundle.
        std::map<juce::String, juce::String> files;    // relative path: text ("FIFO" makes a FIFO)
        juce::String problem;   // how the problem ends; none for a bundle that passes
    };

    // The rows reach a file outside in different ways: by full URI, "..", prefix, base, string
    // literal and link. A file outside is refused even when it does not exist, as in
    // "missing.lv2", while an absent one inside passes, as in "good.lv2". A problem names the file
    // that led to the bad one, so "chain.lv2" reports "a.ttl" and not the manifest. "up.lv2"
    // points into the bundle of the row before it, which has been written by then.
    const Case cases[] = {
        { "spec.lv2",       specification ("<sub/deep.ttl>"),                   { { "sub/deep.ttl", deep } },
                            "\"sub/deep.ttl\" (named by \"manifest.ttl\"): " + tooDeep },
        { "fifo.lv2",       specification ("<sub/pipe.ttl>"),                   { { "sub/pipe.ttl", "FIFO" } },
                            "\"sub/pipe.ttl\" (named by \"manifest.ttl\") is not a regular file" },
        { "chain.lv2",      specification ("<a.ttl>"),                          { { "a.ttl", prefixes + "<urn:x> rdfs:seeAlso <b/c.ttl> ." }, { "b/c.ttl", deep } },
                            "\"b/c.ttl\" (named by \"a.ttl\"): " + tooDeep },
        { "absolute.lv2",   specification ("<" + outsideUri + ">"),             {},
                            "(named by \"manifest.ttl\") lies outside the bundle" },
        { "up.lv2",         specification ("<../absolute.lv2/manifest.ttl>"),   {},
                            "(named by \"manifest.ttl\") lies outside the bundle" },
        { "prefixed.lv2",   "@prefix out: <file://" + elsewhere.getFullPathName() + "/> .\n" + specification ("out:plain.ttl"), {},
                            "(named by \"manifest.ttl\") lies outside the bundle" },
        { "based.lv2",      "@base <file://" + elsewhere.getFullPathName() + "/> .\n" + specification ("<plain.ttl>"), {},
                            "(named by \"manifest.ttl\") lies outside the bundle" },
        { "literal.lv2",    specification ("\"" + outsideUri + "\""),           {},
                            "(named by \"manifest.ttl\") lies outside the bundle" },
        { "missing.lv2",    specification ("<file://" + elsewhere.getFullPathName() + "/later.ttl>"), {},
                            elsewhere.getChildFile ("later.ttl").getFullPathName().quoted() + " (named by \"manifest.ttl\") lies outside the bundle" },
        { "link.lv2",       specification ("<sub/linked.ttl>"),                 { { "sub/linked.ttl", "LINK" } },
                            "\"sub/linked.ttl\" (named by \"manifest.ttl\") lies outside the bundle" },
        // The library reads a plug-in's files with the prefixes of those read before.
        { "prefix.lv2",     "@prefix out: <file://" + elsewhere.getFullPathName() + "/> .\n" + specification ("<a.ttl>"),
                            { { "a.ttl", prefixes + "<urn:x> rdfs:seeAlso out:plain.ttl ." } },
                            "uses a prefix it does not define" },
        // The library would open the dynamic manifest's library (a FIFO here) at once, blocking.
        { "dynamic.lv2",    prefixes + "<urn:velmora:test:dynamic> a <http://lv2plug.in/ns/ext/dynmanifest#DynManifest> ; lv2:binary <sub/dynamic.so> .",
                            { { "sub/dynamic.so", "FIFO" } },
                            "\"manifest.ttl\" declares a dynamic manifest, whose library would be loaded at every start" },
        // What a plug-in bundle holds: its data in a file of its own, a file named twice, one named
        // that is not there (nothing to read), a URI that is no file, and cycles.
        { "good.lv2",       prefixes + "<urn:velmora:test:good> a lv2:Plugin ; lv2:binary <plugin.so> ; rdfs:seeAlso <> , <data/plugin.ttl> , <data/plugin.ttl> , <absent.ttl> , <http://example.org/doc> .",
                            { { "data/plugin.ttl", prefixes + "<urn:velmora:test:good> rdfs:seeAlso <../manifest.ttl> ; lv2:port [ a lv2:InputPort ; lv2:index 0 ] ." } },
                            {} },
    };

    for (const auto& c : cases)
    {
        // The bundles stay in the home after their turn, because the search below the loop needs
        // them all side by side.
        const auto bundle = home.bundle (c.bundle);
        ASSERT_TRUE (bundle.getChildFile ("manifest.ttl").replaceWithText (c.manifest));

        for (const auto& [path, text] : c.files)
        {
            const auto file = bundle.getChildFile (path);
            // Paths such as "sub/deep.ttl" need their folder first; for a file at the top level
            // this is the bundle itself, and creating a folder that exists succeeds.
            ASSERT_TRUE (file.getParentDirectory().createDirectory());

            if (text == "FIFO")
                ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
            else if (text == "LINK")
                ASSERT_TRUE (elsewhere.getChildFile ("plain.ttl").createSymbolicLink (file, true));
            else
                ASSERT_TRUE (file.replaceWithText (text));
        }

        const auto problem = Lv2BundleCheck::check (bundle);

        // A bundle that passes is compared whole, since each text ends with the empty one and
        // endsWith would accept any problem. The others are compared by their end, as some
        // problems begin with a full path that changes from run to run.
        if (c.problem.isEmpty())
            EXPECT_EQ (problem, juce::String()) << c.bundle;
        else
            EXPECT_TRUE (problem.endsWith (c.problem)) << c.bundle << ": " << problem;
    }

    // Only the good bundle is read, and its plug-in found.
    Lv2UserBundles bundles;
    // "good.lv2" is the one row that passes, so 12 of the 13 bundles are refused. Another row that
    // passes would need a change here.
    EXPECT_EQ (bundles.getRefusedBundles().size(), std::size (cases) - 1);
    auto format = bundles.createFormat();
    const auto found = format->searchPathsForPlugins (bundles.getSearchPath (format->getDefaultLocationsToSearch()), true, false);
    EXPECT_TRUE (found.contains ("urn:velmora:test:good"));
}

// The limit is tested from both sides, first with files that exist and then with names that lead
// nowhere. The counts come from maxFiles, so the test follows a change of the limit.
TEST (Lv2BundleCheck, TheFilesABundleReachesAreBoundedInNumber)
{
    const TemporaryHome home;
    const auto bundle = home.bundle ("many.lv2");
    juce::MemoryOutputStream manifest;
    manifest << "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n";

    // Writes maxFiles small files that name no others, each with a line in the manifest; the
    // manifest itself is then the one too many.
    for (int i = 0; i < Lv2BundleCheck::maxFiles; ++i)
    {
        manifest << "<urn:p" << i << "> rdfs:seeAlso <p" << i << ".ttl> .\n";
        ASSERT_TRUE (bundle.getChildFile ("p" + juce::String (i) + ".ttl").replaceWithText ("<urn:a> <urn:b> <urn:c> ."));
    }

    // The manifest and every file it names are one more than the limit; the top-level files are reached anyway.
    ASSERT_TRUE (bundle.getChildFile ("manifest.ttl").replaceWithText (manifest.toString()));
    EXPECT_EQ (Lv2BundleCheck::check (bundle), "its descriptions name more than " + juce::String (Lv2BundleCheck::maxFiles) + " files");

    // The manifest goes on naming "p0.ttl", but only maxFiles files are left with the manifest
    // included, and the bundle passes.
    bundle.getChildFile ("p0.ttl").deleteFile();
    EXPECT_EQ (Lv2BundleCheck::check (bundle), juce::String());

    // Names of files that are not there count as well: each costs a look.
    const auto absent = home.bundle ("absent.lv2");
    juce::MemoryOutputStream names;
    names << "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n<urn:p> rdfs:seeAlso <a0.ttl>";

    // The loop runs up to and including maxFiles, and "a0.ttl" is already written, so the manifest
    // names maxFiles + 1 files. The only file in this bundle is the manifest.
    for (int i = 1; i <= Lv2BundleCheck::maxFiles; ++i)
        names << " , <a" << i << ".ttl>";

    ASSERT_TRUE (absent.getChildFile ("manifest.ttl").replaceWithText (names.toString() + " ."));
    EXPECT_EQ (Lv2BundleCheck::check (absent), "its descriptions name more than " + juce::String (Lv2BundleCheck::maxFiles) + " files");
}

// The program's own plug-in types: a bundle left out is named in the failed list that the plug-in
// manager shows, read back from "Plugins.xml".
class Lv2UserBundlesInTheProgram  : public processortest::ProcessorFixture {};

// HOME must be replaced before the manager is created, as that is when the broken bundle has to be
// noticed.
TEST_F (Lv2UserBundlesInTheProgram, ABundleLeftOutIsListedAmongTheFailedPlugins)
{
    const TemporaryHome home;
    const auto deep = home.bundle ("deep.lv2");
    ASSERT_TRUE (deep.getChildFile ("manifest.ttl").replaceWithText (nestedBlankNodes (20000)));
    ASSERT_TRUE (home.bundle ("good.lv2").getChildFile ("manifest.ttl").replaceWithText (plugin ("urn:velmora:test:good")));

    // Entries left by an earlier run would spoil the count of failed plug-ins below.
    PluginListFile::getDefaultFile().deleteFile();

    {
        PluginTypeManager manager (getDataModule());
        EXPECT_EQ (manager.getFormatManager().getNumFormats(), 3);
    }

    // The manager is gone by now, so this reads what was written to the file and not what a living
    // object remembers.
    const auto failed = PluginListFile().getProperties().getXmlValue (PluginListFile::failedPluginListKey);
    // Deleted before the assertions, because a failing ASSERT returns at once and would leave the
    // file behind for other tests. The XML read above is already in memory.
    PluginListFile::getDefaultFile().deleteFile();

    ASSERT_NE (failed, nullptr);
    ASSERT_EQ (failed->getNumChildElements(), 1);
    EXPECT_EQ (failed->getChildElement (0)->getStringAttribute (PluginListFile::fileAttribute), deep.getFullPathName());
    // The entry has the bundle's full path as its file and the folder name without ".lv2" as its
    // name.
    EXPECT_EQ (failed->getChildElement (0)->getStringAttribute (PluginListFile::nameAttribute), "deep");
}
