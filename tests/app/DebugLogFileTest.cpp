#include <gtest/gtest.h>

#include "app/DebugLogFile.h"
#include "support/DescriptorShortage.h"

namespace
{
    const juce::String header = "\r\n" + juce::String::repeatedString ("*", 58) + "\r\nDebugLog\r\nLog started: ";

    // A log opened over a long one keeps its last bytes from a line start on, then its header; each
    // line ends in CR LF, and a line still goes out when the process can open no file at all.
    TEST (DebugLogFile, KeepsTheTailOpensWithItsHeaderAndWritesWhileNoFileCanBeOpened)
    {
        const juce::TemporaryFile temporary (".log");
        const auto file = temporary.getFile().getChildFile ("CrashLogs/debuglog.log");
        ASSERT_TRUE (file.create());

        juce::String earlier;
        for (int i = 0; earlier.length() < 3000; ++i)
            earlier << "earlier line " << i << "\r\n";

        ASSERT_TRUE (file.replaceWithText (earlier, false, false, nullptr));

        {
            DebugLogFile log (file, "DebugLog", 1000);
            log.logMessage ("first");

            velmora::test::DescriptorShortage shortage (0, 0);
            ASSERT_TRUE (shortage.apply());
            log.logMessage ("while no file can be opened");
        }

        const auto text = file.loadFileAsString();
        const auto headerAt = text.indexOf (header);
        ASSERT_GT (headerAt, 0) << text;
        EXPECT_LE (headerAt, 1000);
        EXPECT_TRUE (text.substring (0, headerAt).trimStart().startsWith ("earlier line ")) << text;
        EXPECT_TRUE (earlier.endsWith (text.substring (0, headerAt)));
        EXPECT_TRUE (text.endsWith ("m\r\n\r\nfirst\r\nwhile no file can be opened\r\n")) << text;
        EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));

        temporary.getFile().deleteRecursively();
    }
}
