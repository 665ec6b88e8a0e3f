#include <gtest/gtest.h>

#include "support/AppDriver.h"
#include "SettingsXml.h"
#include "SystemTestPlugins.h"
#include "PopupChoices.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

using velmora::test::AppDriver;
using velmora::test::SettingsXml;
using velmora::test::args;
using velmora::test::findTestPlugin;

namespace
{
    constexpr int openTimeoutMs = 20000, pictureTimeoutMs = 30000, uploadTimeoutMs = 30000;
    const juce::String menuWindow ("PluginMenu"), mainWindow ("MainWindow");
    const juce::String chain ("Drums"), firstAddButton ("add-plugin-button-Drums-1");

    // The menu's own background and that of the grids' cells.
    const juce::String menuFill ("ff3b3b3b");

    /** Starts the program with the settings a previous run left and the named in-tree test plug-ins
        known, and gives it a chain to add plug-ins to. */
    void startWithChain (AppDriver& app, const std::map<juce::String, juce::String>& settings, const juce::StringArray& plugins)
    {
        SettingsXml::write (app.appSupportFile ("settings.xml"), settings);
        juce::Array<juce::File> bundles;

        for (auto& name : plugins)
            bundles.add (findTestPlugin (name));

        ASSERT_TRUE (velmora::test::writeKnownPluginList (app.appSupportFile ("Plugins.xml"), bundles));
        ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
        ASSERT_TRUE (app.waitForComponent ("add-new-chain-button")) << app.getProgramOutput();

        const juce::String dialog ("Chain Settings");
        ASSERT_TRUE (app.click ("add-new-chain-button").ok());
        ASSERT_TRUE (app.waitForComponent ("nameEditor", AppDriver::defaultTimeoutMs, dialog)) << app.getProgramOutput();
        ASSERT_TRUE (app.staysVisible ("nameEditor", dialog)) << dialog << " closed again by itself";
        ASSERT_TRUE (app.setText ("nameEditor", chain, dialog).ok());
        ASSERT_TRUE (app.click ("ok-button", dialog).ok());
        ASSERT_TRUE (app.waitForComponent (firstAddButton)) << app.getProgramOutput();
    }

    /** Opens the menu from the chain's first add button, which inserts before the chain's first plug-in. */
    void openMenu (AppDriver& app)
    {
        ASSERT_TRUE (app.click (firstAddButton).ok());
        ASSERT_TRUE (app.waitForComponent ("pluginList", openTimeoutMs, menuWindow)) << app.getProgramOutput();
        ASSERT_TRUE (app.staysVisible ("pluginList", menuWindow)) << menuWindow << " closed again by itself";
    }

    bool menuIsOpen (AppDriver& app)
    {
        // The kit refuses to count in a window it cannot find.
        return app.send ("get-component-count", args ({ { "window-id", menuWindow } })).ok();
    }

    int pluginMenuSystemPluginCount (AppDriver& app)
    {
        return (int) app.send ("PluginCount").data["plugincount"];
    }

    /** The name on the chain's first tile once the chain shows that many: each choice is inserted
        before the first. */
    juce::String firstTileOnceThereAre (AppDriver& app, int tiles)
    {
        if (! app.waitUntil ([&] { return app.countComponents ("plugNameLabel", mainWindow) == tiles; }))
            return "(" + juce::String (app.countComponents ("plugNameLabel", mainWindow)) + " tiles)";

        return app.getText ("plugNameLabel", mainWindow);
    }

    /** Presses (and releases) the component of the menu at the point. */
    AppDriver::Reply press (AppDriver& app, const juce::String& componentId, juce::Point<float> point)
    {
        AppDriver::Gesture click;
        click.point = point;
        return app.mouseGesture (componentId, click, menuWindow);
    }

    /** Picks the item of the first plug-in's own menu, which the right button opens on its tile. */
    void choosePluginMenuItem (AppDriver& app, const juce::String& item)
    {
        AppDriver::Gesture rightClick;
        rightClick.button = "right";
        rightClick.point = juce::Point<float> (30.0f, 8.0f);
        auto reply = app.mouseGesture ("plugNameLabel", rightClick, mainWindow);
        ASSERT_TRUE (reply.ok()) << reply.error;
        ASSERT_TRUE (chooseFromMenu (app, item));
    }

    const juce::String snapshotCreateButton ("plugin-snapshot-panel-create-button"), firstSnapshotRow ("plugin-snapshot-row-0");

    /** A click on the first plug-in's tile selects the plug-in, which the snapshot panel then shows. */
    void selectFirstTile (AppDriver& app)
    {
        AppDriver::Gesture click;
        click.point = juce::Point<float> (30.0f, 8.0f);
        auto reply = app.mouseGesture ("plugNameLabel", click, mainWindow);
        ASSERT_TRUE (reply.ok()) << reply.error;
        ASSERT_TRUE (app.waitUntil ([&] { return app.isEnabled (snapshotCreateButton); })) << app.getProgramOutput();
    }

    /** Escape, which the search field passes on, closes the box without a choice. */
    void closeMenu (AppDriver& app)
    {
        ASSERT_TRUE (app.pressKey ("escape", "searchField").ok());
        ASSERT_TRUE (app.waitUntil ([&] { return ! menuIsOpen (app); }));
    }

    /** The number of cells in a row or column of a grid, from the first cell's centre on by the step: a
        cell's placeholder or picture covers its middle, where the grid shows its own fill. */
    int countCells (const juce::Image& grid, juce::Point<int> firstCentre, juce::Point<int> step)
    {
        int count = 0;

        for (auto p = firstCentre; grid.getBounds().contains (p); p += step, ++count)
            if (grid.getPixelAt (p.x, p.y).toString() == menuFill)
                break;

        return count;
    }

    /** The cells of the list's top row: 120 x 120 each. */
    int countListCells (AppDriver& app)
    {
        return countCells (app.getScreenshot ("pluginList", menuWindow), { 1 + 60, 60 }, { 120, 0 });
    }

    /** The cells of the recent strip: one column of 100-pixel cells. */
    int countRecentCells (AppDriver& app)
    {
        return countCells (app.getScreenshot ("recentList", menuWindow), { 55, 50 }, { 0, 100 });
    }

    /** The text rows at the top of the list (20 pixels high), counted by the green format tag that
        each draws at its right end. */
    int countTextRows (AppDriver& app)
    {
        const auto list = app.getScreenshot ("pluginList", menuWindow);
        int rows = 0;

        for (bool tagged = true; tagged; rows += tagged ? 1 : 0)
        {
            tagged = false;

            for (int y = rows * 20; y < rows * 20 + 20 && ! tagged; ++y)
                for (int x = list.getWidth() - 40; x < list.getWidth() - 10 && ! tagged; ++x)
                {
                    const auto c = list.getPixelAt (x, y);
                    tagged = c.getGreen() > c.getRed() + 40 && c.getGreen() > c.getBlue() + 80;
                }
        }

        return rows;
    }

    /** Whether the part's own picture appears in the whole menu's picture at the position (its opaque
        pixels; a few may differ, such as a blinking caret). */
    bool appearsAt (const juce::Image& menu, const juce::Image& part, juce::Point<int> position)
    {
        int compared = 0, equal = 0;

        for (int y = 0; y < part.getHeight(); ++y)
            for (int x = 0; x < part.getWidth(); ++x)
                if (const auto colour = part.getPixelAt (x, y); colour.getAlpha() == 255)
                {
                    ++compared;
                    equal += menu.getPixelAt (position.x + x, position.y + y) == colour ? 1 : 0;
                }

        return compared > 0 && equal >= compared * 97 / 100;
    }

    /** The share of the picture's pixels that are near the test editor's green and magenta squares. */
    std::pair<float, float> checkerboardShares (const juce::Image& picture)
    {
        int green = 0, magenta = 0;

        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
            {
                const auto c = picture.getPixelAt (x, y);
                green += c.getGreen() > 150 && c.getRed() < 80 && c.getBlue() < 80 ? 1 : 0;
                magenta += c.getRed() > 150 && c.getBlue() > 150 && c.getGreen() < 80 ? 1 : 0;
            }

        const auto total = (float) juce::jmax (1, picture.getWidth() * picture.getHeight());
        return { (float) green / total, (float) magenta / total };
    }

    bool showsCheckerboard (const juce::Image& picture)
    {
        const auto [green, magenta] = checkerboardShares (picture);
        return green > 0.3f && magenta > 0.3f;
    }

    /** The name of a type's picture: hex of the 32-bit hash of its maker, hex of the 64-bit hash of its
        descriptive name. */
    juce::String thumbnailName (const juce::PluginDescription& type)
    {
        const auto name = type.descriptiveName.isNotEmpty() ? type.descriptiveName : type.name;
        return juce::String::toHexString ((juce::uint32) type.manufacturerName.hashCode()) + "-"
             + juce::String::toHexString ((juce::uint64) name.hashCode64()) + ".jpg";
    }

    /** A picture of the test editor's green and magenta squares. */
    juce::Image makeCheckerboard (int width, int height)
    {
        juce::Image picture (juce::Image::RGB, width, height, false);

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.setPixelAt (x, y, juce::Colour ((x / 20 + y / 20) % 2 == 0 ? 0xff00c000 : 0xffc000c0));

        return picture;
    }

    bool writeJpeg (const juce::File& file, const juce::Image& picture)
    {
        juce::FileOutputStream out (file);
        return out.openedOk() && out.setPosition (0) && out.truncate().wasOk()
            && juce::JPEGImageFormat().writeImageToStream (picture, out);
    }

    juce::Image readJpeg (const juce::File& file)
    {
        juce::FileInputStream in (file);
        return in.openedOk() ? juce::JPEGImageFormat().decodeImage (in) : juce::Image();
    }

    juce::PluginDescription describe (const juce::File& bundle)
    {
        juce::KnownPluginList known;
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        known.scanAndAddFile (bundle.getFullPathName(), true, found, format);
        return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
    }

    //==============================================================================
    /** An HTTP server on 127.0.0.1 that keeps every request it receives and answers each with an empty
        200, as the image service answers an upload. */
    class LoopbackHttpServer  : private juce::Thread
    {
    public:
        struct Request
        {
            juce::String method, path;
            juce::StringPairArray headers;
            juce::MemoryBlock body;
        };

        LoopbackHttpServer()  : juce::Thread ("LoopbackHttpServer")
        {
            if (listener.createListener (0, "127.0.0.1"))
                startThread();
        }

        ~LoopbackHttpServer() override
        {
            stopThread (10000);
            listener.close();
        }

        int getPort() const             { return listener.getBoundPort(); }

        /** The request of that number (from 0) once it has come, or nothing after the time-out. */
        std::optional<Request> waitForRequest (int index, int timeoutMs)
        {
            std::unique_lock<std::mutex> lock (mutex);

            if (! arrived.wait_for (lock, std::chrono::milliseconds (timeoutMs), [&] { return (int) requests.size() > index; }))
                return std::nullopt;

            return requests[(size_t) index];
        }

        int getNumRequests()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return (int) requests.size();
        }

    private:
        static constexpr int readTimeoutMs = 10000;

        void run() override
        {
            while (! threadShouldExit())
            {
                if (listener.waitUntilReady (true, 100) != 1)
                    continue;

                std::unique_ptr<juce::StreamingSocket> connection (listener.waitForNextConnection());

                if (connection == nullptr)
                    continue;

                auto request = read (*connection);
                const juce::String answer ("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                connection->write (answer.toRawUTF8(), (int) answer.getNumBytesAsUTF8());

                const std::lock_guard<std::mutex> lock (mutex);
                requests.push_back (std::move (request));
                arrived.notify_all();
            }
        }

        /** Reads up to the blank line after the headers, then as many body bytes as they announce. */
        Request read (juce::StreamingSocket& connection)
        {
            const std::string headEnd ("\r\n\r\n");
            std::vector<char> received;
            std::optional<size_t> bodyStart;
            size_t bodySize = 0;
            Request request;

            while (! bodyStart.has_value() || received.size() < *bodyStart + bodySize)
            {
                char buffer[4096];

                if (connection.waitUntilReady (true, readTimeoutMs) != 1)
                    break;

                const auto n = connection.read (buffer, (int) sizeof (buffer), false);

                if (n <= 0)
                    break;

                received.insert (received.end(), buffer, buffer + n);

                if (bodyStart.has_value())
                    continue;

                const auto end = std::search (received.begin(), received.end(), headEnd.begin(), headEnd.end());

                if (end == received.end())
                    continue;

                auto lines = juce::StringArray::fromLines (juce::String (juce::CharPointer_UTF8 (received.data()),
                                                                         juce::CharPointer_UTF8 (&*end)));
                request.method = lines[0].upToFirstOccurrenceOf (" ", false, false);
                request.path = lines[0].fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);

                for (int i = 1; i < lines.size(); ++i)
                    request.headers.set (lines[i].upToFirstOccurrenceOf (":", false, false).trim(),
                                         lines[i].fromFirstOccurrenceOf (":", false, false).trim());

                bodyStart = (size_t) (end - received.begin()) + headEnd.size();
                bodySize = (size_t) request.headers.getValue ("Content-Length", "0").getLargeIntValue();
            }

            if (bodyStart.has_value() && received.size() > *bodyStart)
                request.body.append (received.data() + *bodyStart, juce::jmin (bodySize, received.size() - *bodyStart));

            return request;
        }

        juce::StreamingSocket listener;
        std::mutex mutex;
        std::condition_variable arrived;
        std::vector<Request> requests;
    };

    /** One part of a multipart form. */
    struct FormPart
    {
        juce::String name, fileName, contentType;
        juce::MemoryBlock content;
    };

    /** The parts of a multipart form body, in order. */
    std::vector<FormPart> readForm (const juce::MemoryBlock& body, const juce::String& boundary)
    {
        const auto* data = static_cast<const char*> (body.getData());
        const auto* end = data + body.getSize();
        const auto delimiter = ("--" + boundary).toStdString();
        const std::string headEnd ("\r\n\r\n");
        std::vector<FormPart> parts;

        auto* next = std::search (data, end, delimiter.begin(), delimiter.end());

        while (next != end)
        {
            const auto* start = next + delimiter.size();

            if (end - start >= 2 && start[0] == '-' && start[1] == '-')
                break;

            const auto* headers = start + 2;
            const auto* content = std::search (headers, end, headEnd.begin(), headEnd.end());
            next = std::search (start, end, delimiter.begin(), delimiter.end());

            if (content == end || next == end || content > next)
                break;

            FormPart part;

            for (auto& line : juce::StringArray::fromLines (juce::String (juce::CharPointer_UTF8 (headers), juce::CharPointer_UTF8 (content))))
            {
                const auto quoted = [&line] (const char* key)
                {
                    return line.fromFirstOccurrenceOf (juce::String (key) + "=\"", false, true).upToFirstOccurrenceOf ("\"", false, false);
                };

                if (line.startsWithIgnoreCase ("Content-Disposition:"))
                {
                    part.name = quoted ("name");
                    part.fileName = quoted ("filename");
                }
                else if (line.startsWithIgnoreCase ("Content-Type:"))
                {
                    part.contentType = line.fromFirstOccurrenceOf (":", false, false).trim();
                }
            }

            // Each part's content ends with a line break before the next delimiter.
            content += headEnd.size();
            part.content.append (content, (size_t) juce::jmax ((std::ptrdiff_t) 0, next - 2 - content));
            parts.push_back (std::move (part));
        }

        return parts;
    }
}

// One program start serves the menu as a chain's add button and "Replace plugin" open it: its first
// look, searching, choices from the list and from the recent strip, closing without a choice, and the
// settings it leaves.
TEST (PluginMenuSystem, TheChainsAddButtonOpensTheMenuAndItsChoicesLandInTheChain)
{
    AppDriver app;

    if (! findTestPlugin ("VelmoraTestSizedEditor").exists())
        GTEST_SKIP() << "the test plug-ins were not built (target velmora_test_plugins)";

    // Pictures a previous run left: one that does not decode, and one under the oldest name the grid
    // still reads (format, then the hash of the descriptive name).
    const auto gain = describe (findTestPlugin ("VelmoraTestGain")), mono = describe (findTestPlugin ("VelmoraTestMono"));
    const auto undecodable = app.appSupportFile ("Thumbnails/" + thumbnailName (gain));
    const auto olderName = app.appSupportFile ("Thumbnails/VST3-" + juce::String::toHexString ((juce::uint32) mono.descriptiveName.hashCode()) + ".jpg");
    ASSERT_TRUE (undecodable.getParentDirectory().createDirectory());
    ASSERT_TRUE (undecodable.replaceWithText ({}));
    ASSERT_TRUE (writeJpeg (olderName, makeCheckerboard (100, 60)));

    // All three from one maker; thumbnails are not wanted.
    ASSERT_NO_FATAL_FAILURE (startWithChain (app, { { "CreatePluginThumnails", "0" } },
                                             { "VelmoraTestGain", "VelmoraTestMono", "VelmoraTestSizedEditor" }));
    ASSERT_NO_FATAL_FAILURE (openMenu (app));

    // The first opening shows thumbnails by vendor.
    EXPECT_TRUE (app.waitForText ("viewCombo", "Thumbnails", AppDriver::defaultTimeoutMs, menuWindow));
    EXPECT_TRUE (app.waitForText ("sortCombo", "Vendor", AppDriver::defaultTimeoutMs, menuWindow));
    EXPECT_EQ (app.getText ("searchField", menuWindow), "");
    const auto searchHasFocus = [&] { return app.send ("get-focus-component").data["component-id"].toString() == "searchField"; };
    EXPECT_TRUE (app.waitUntil (searchHasFocus)) << "the search field has the keyboard focus";
    EXPECT_TRUE (app.holdsFor (searchHasFocus)) << "the search field lost the keyboard focus by itself";

    // One maker gives no vendor folder: the three cells stand at the top of the list, by name. The
    // first, whose picture does not decode, shows neither picture nor placeholder, only the list's fill
    // in its middle; the second its older picture, the third its placeholder.
    const auto firstCellEmptyAndTwoAfterIt = [&]
    {
        const auto list = app.getScreenshot ("pluginList", menuWindow);
        return list.getPixelAt (1 + 60, 60).toString() == menuFill && countCells (list, { 121 + 60, 60 }, { 120, 0 }) == 2;
    };
    ASSERT_TRUE (app.waitUntil (firstCellEmptyAndTwoAfterIt)) << countListCells (app);
    EXPECT_TRUE (app.waitUntil ([&] { return showsCheckerboard (app.getScreenshot ("pluginList", menuWindow).getClippedImage ({ 121 + 10, 10, 100, 80 })); }));

    // The layout: each part's picture where the menu shows it, and the menu's own colours between them.
    const auto menu = app.getScreenshot ("PluginMenu", menuWindow);
    ASSERT_EQ (menu.getBounds(), juce::Rectangle<int> (600, 600));

    const struct { const char* id; juce::Rectangle<int> bounds; } parts[] =
    {
        { "searchField", { 1, 2, 150, 20 } },
        { "viewCombo",   { 600 - 272, 1, 100, 22 } },
        { "sortCombo",   { 600 - 102, 1, 100, 22 } },
        { "pluginList",  { 0, 26, 487, 573 } },
        // The recent strip's grid, inside the strip at (487, 26, 113, 574).
        { "recentList",  { 487 + 1, 26 + 22, 111, 574 - 23 } },
    };

    for (auto& part : parts)
    {
        const auto shot = app.getScreenshot (part.id, menuWindow);
        EXPECT_EQ (shot.getBounds().toString(), part.bounds.withZeroOrigin().toString()) << part.id;
        EXPECT_TRUE (appearsAt (menu, shot, part.bounds.getPosition())) << part.id;
    }

    EXPECT_EQ (menu.getPixelAt (100, 12).toString(), "ff636363") << "the search field";
    EXPECT_EQ (menu.getPixelAt (200, 12).toString(), menuFill);
    EXPECT_EQ (menu.getPixelAt (300, 599).toString(), menuFill) << "below the list";
    EXPECT_EQ (menu.getPixelAt (487, 300).toString(), "ff313131") << "the recent strip's left edge";
    EXPECT_EQ (menu.getPixelAt (599, 300).toString(), "ff313131") << "the recent strip's right edge";

    // The first opening stored its positions: Thumbnails is the second view item, Vendor the fourth sort item.
    const auto settingsFile = app.appSupportFile ("settings.xml");
    const auto storedAre = [&settingsFile] (const char* view, const char* sort)
    {
        return SettingsXml::get (settingsFile, "PluginMenuViewType") == juce::String (view)
            && SettingsXml::get (settingsFile, "PluginMenuSortType") == juce::String (sort);
    };
    EXPECT_TRUE (app.waitUntil ([&] { return storedAre ("1", "3"); }, openTimeoutMs)) << settingsFile.loadFileAsString();

    // Closed without a choice.
    ASSERT_NO_FATAL_FAILURE (closeMenu (app));

    // The search narrows the list to the one name that holds the text, whatever its case; a released
    // cell is chosen and lands in the chain.
    ASSERT_NO_FATAL_FAILURE (openMenu (app));
    ASSERT_TRUE (app.setText ("searchField", "mONO", menuWindow).ok());
    ASSERT_TRUE (app.waitUntil ([&] { return countListCells (app) == 1; }));
    auto reply = press (app, "pluginList", { 60.0f, 60.0f });
    ASSERT_TRUE (reply.ok()) << reply.error;

    ASSERT_TRUE (app.waitUntil ([&] { return pluginMenuSystemPluginCount (app) == 1; })) << app.getProgramOutput();
    EXPECT_EQ (firstTileOnceThereAre (app, 1), "Velmora Test Mono");
    EXPECT_TRUE (app.waitUntil ([&] { return ! menuIsOpen (app); }));
    // Its window opened, so only the setting keeps it from being pictured.
    EXPECT_TRUE (app.waitUntil ([&] { return app.countComponents ("plugin-window-powerbutton") == 1; }));

    // The next opening keeps the search and its list; the new plug-in heads the recent strip.
    ASSERT_NO_FATAL_FAILURE (openMenu (app));
    EXPECT_EQ (app.getText ("searchField", menuWindow), "mONO");
    EXPECT_EQ (countListCells (app), 1);
    EXPECT_TRUE (app.waitUntil ([&] { return countRecentCells (app) == 1; }));

    // A selector change lists every type again although the field keeps its text: as text rows by
    // name, the third row is the third name.
    ASSERT_TRUE (app.click ("viewCombo", menuWindow).ok());
    ASSERT_TRUE (chooseFromMenu (app, "Text"));
    ASSERT_TRUE (app.click ("sortCombo", menuWindow).ok());
    ASSERT_TRUE (chooseFromMenu (app, "Name"));
    EXPECT_EQ (app.getText ("searchField", menuWindow), "mONO");
    EXPECT_TRUE (app.waitUntil ([&] { return countTextRows (app) == 3; })) << countTextRows (app);

    reply = press (app, "pluginList", { 60.0f, 2 * 20.0f + 10.0f });
    ASSERT_TRUE (reply.ok()) << reply.error;
    ASSERT_TRUE (app.waitUntil ([&] { return pluginMenuSystemPluginCount (app) == 2; })) << app.getProgramOutput();
    EXPECT_EQ (firstTileOnceThereAre (app, 2), "Velmora Test Sized Editor");

    // Newest on top of the recent strip: its top cell chooses the plug-in added last.
    ASSERT_NO_FATAL_FAILURE (openMenu (app));
    ASSERT_TRUE (app.waitUntil ([&] { return countRecentCells (app) == 2; }));
    reply = press (app, "recentList", { 55.0f, 50.0f });
    ASSERT_TRUE (reply.ok()) << reply.error;
    ASSERT_TRUE (app.waitUntil ([&] { return pluginMenuSystemPluginCount (app) == 3; })) << app.getProgramOutput();
    EXPECT_EQ (firstTileOnceThereAre (app, 3), "Velmora Test Sized Editor");

    // A snapshot of the first plug-in, made in the snapshot panel once a click on its tile selects it.
    ASSERT_NO_FATAL_FAILURE (selectFirstTile (app));
    ASSERT_TRUE (app.click (snapshotCreateButton).ok());
    ASSERT_TRUE (app.waitForComponent ("OK", AppDriver::defaultTimeoutMs, "New Snapshot")) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("OK", "New Snapshot")) << "\"New Snapshot\" closed again by itself";
    ASSERT_TRUE (app.click ("OK", "New Snapshot").ok());
    ASSERT_TRUE (app.waitForComponent (firstSnapshotRow)) << app.getProgramOutput();

    // "Replace plugin" in a plug-in's own menu opens the same menu, as it was left: the type of its
    // first row, the first name, takes the plug-in's place.
    ASSERT_NO_FATAL_FAILURE (choosePluginMenuItem (app, "Replace plugin"));
    ASSERT_TRUE (app.waitForComponent ("pluginList", openTimeoutMs, menuWindow)) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("pluginList", menuWindow)) << menuWindow << " closed again by itself";
    EXPECT_EQ (app.getText ("viewCombo", menuWindow), "Text");
    reply = press (app, "pluginList", { 60.0f, 10.0f });
    ASSERT_TRUE (reply.ok()) << reply.error;
    EXPECT_TRUE (app.waitUntil ([&] { return app.getText ("typeLabel", mainWindow).startsWith ("Velmora Test Gain"); }))
        << app.getText ("typeLabel", mainWindow) << app.getProgramOutput();
    EXPECT_EQ (app.getText ("plugNameLabel", mainWindow), "Velmora Test Sized Editor") << "the plug-in keeps its name";

    // The new plug-in has none of the old one's snapshots: selected, its panel lists none.
    ASSERT_NO_FATAL_FAILURE (selectFirstTile (app));
    EXPECT_EQ (app.countComponents (firstSnapshotRow), 0) << "a snapshot of the old plug-in";
    EXPECT_EQ (app.getText ("plugin-snapshot-panel-active-label"), "Active: No Snapshot");

    // The selector changes are stored as positions: Text is the first view item, Name the second sort
    // item. The file is saved a while after the change, later than a picture of the first plug-in's
    // window would have been written.
    EXPECT_TRUE (app.waitUntil ([&] { return storedAre ("0", "1"); }, openTimeoutMs)) << settingsFile.loadFileAsString();
    EXPECT_EQ (pluginMenuSystemPluginCount (app), 3);

    EXPECT_TRUE (app.quit().ok());
    ASSERT_TRUE (app.waitForComponent ("No", AppDriver::defaultTimeoutMs, "Save Project?")) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("No", "Save Project?")) << "\"Save Project?\" closed again by itself";
    EXPECT_TRUE (app.click ("No", "Save Project?").ok());
    EXPECT_EQ (app.waitForExit (AppDriver::exitTimeoutMs), std::optional<int> (0));

    EXPECT_TRUE (storedAre ("0", "1")) << settingsFile.loadFileAsString();
    // No picture was made: the folder holds what the previous run left.
    EXPECT_EQ (app.appSupportFile ("Thumbnails").getNumberOfChildFiles (juce::File::findFiles), 2);
    EXPECT_EQ (undecodable.getSize(), 0);
}

//==============================================================================
// A plug-in added from the menu with "CreatePluginThumnails" on gets its editor's picture, which the
// menu then shows, and "Update thumbnail image" pictures it again; with "UploadPluginThumnails" each
// picture also goes to the image service (a local server here, whose host is the setting), without it
// nothing is sent.
class PluginPictureSystem  : public ::testing::TestWithParam<bool>
{
};

TEST_P (PluginPictureSystem, AnAddedPluginsEditorBecomesItsPictureAndIsUploadedOnlyWithConsent)
{
    const auto upload = GetParam();
    const auto bundle = findTestPlugin ("VelmoraTestSizedEditor");

    if (! bundle.exists())
        GTEST_SKIP() << "the test plug-ins were not built (target velmora_test_plugins)";

    LoopbackHttpServer server;
    ASSERT_GT (server.getPort(), 0);

    AppDriver app;
    ASSERT_NO_FATAL_FAILURE (startWithChain (app, { { "CreatePluginThumnails", "1" },
                                                    { "UploadPluginThumnails", upload ? "1" : "0" },
                                                    { "PluginImageServiceHost", "http://127.0.0.1:" + juce::String (server.getPort()) } },
                                             { "VelmoraTestSizedEditor" }));

    // The only type is the only cell of the list. Its editor is 500 x 320 pixels of green and magenta
    // squares.
    ASSERT_NO_FATAL_FAILURE (openMenu (app));
    ASSERT_TRUE (app.waitUntil ([&] { return countListCells (app) == 1; }));
    auto reply = press (app, "pluginList", { 60.0f, 60.0f });
    ASSERT_TRUE (reply.ok()) << reply.error;
    ASSERT_TRUE (app.waitUntil ([&] { return pluginMenuSystemPluginCount (app) == 1; })) << app.getProgramOutput();

    const auto type = describe (bundle);
    const auto folder = app.appSupportFile ("Thumbnails");
    const auto file = folder.getChildFile (thumbnailName (type));
    ASSERT_TRUE (app.waitUntil ([&file] { return file.existsAsFile(); }, pictureTimeoutMs))
        << thumbnailName (type) << " " << folder.findChildFiles (juce::File::findFiles, false).size();

    // Written whole under its name, nothing else beside it; scaled to 400 pixels across, as 500 x 320 gives.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    const auto picture = readJpeg (file);
    ASSERT_TRUE (picture.isValid());
    EXPECT_EQ (picture.getBounds().toString(), juce::Rectangle<int> (400, 256).toString());
    const auto [green, magenta] = checkerboardShares (picture);
    EXPECT_TRUE (showsCheckerboard (picture)) << "green " << green << ", magenta " << magenta;

    // The upload: one multipart POST whose parts describe the type and carry the file.
    const auto expectUpload = [&] (const LoopbackHttpServer::Request& request)
    {
        EXPECT_EQ (request.method, "POST");
        EXPECT_EQ (request.path, "/api/plugin-types/upload-image");

        const auto contentType = request.headers.getValue ("Content-Type", {});
        ASSERT_TRUE (contentType.startsWith ("multipart/form-data")) << contentType;
        const auto parts = readForm (request.body, contentType.fromFirstOccurrenceOf ("boundary=", false, false).unquoted());

        const std::vector<std::pair<juce::String, juce::String>> fields
        {
            { "appVersion", {} },       // the program's version, whatever it is now
            { "appName", "Velmora" },
            { "manufacturerName", type.manufacturerName },
            { "vendor", type.manufacturerName },
            { "pluginName", type.descriptiveName },
            { "category", type.category },
            { "version", type.version },
            { "fileName", file.getFileName() },
            { "image", {} },
        };

        ASSERT_EQ (parts.size(), fields.size()) << request.body.toString();

        for (size_t i = 0; i < fields.size(); ++i)
        {
            EXPECT_EQ (parts[i].name, fields[i].first) << i;

            if (fields[i].second.isNotEmpty())
                EXPECT_EQ (parts[i].content.toString(), fields[i].second) << fields[i].first;
        }

        EXPECT_TRUE (parts[0].content.toString().isNotEmpty());
        EXPECT_EQ (parts.back().fileName, file.getFileName());
        EXPECT_EQ (parts.back().contentType, "image/jpeg");
        juce::MemoryBlock written;
        ASSERT_TRUE (file.loadFileAsData (written));
        EXPECT_TRUE (parts.back().content == written) << parts.back().content.getSize() << " bytes sent, " << written.getSize() << " written";
    };

    if (upload)
    {
        const auto request = server.waitForRequest (0, uploadTimeoutMs);
        ASSERT_TRUE (request.has_value()) << app.getProgramOutput();
        expectUpload (*request);
    }
    else
    {
        // The upload would have started right after the picture was written.
        EXPECT_FALSE (server.waitForRequest (0, 1500).has_value());
    }

    // The menu's recent strip shows the picture in place of the placeholder.
    ASSERT_NO_FATAL_FAILURE (openMenu (app));
    EXPECT_TRUE (app.waitUntil ([&]
    {
        const auto strip = app.getScreenshot ("recentList", menuWindow);
        return strip.isValid() && showsCheckerboard (strip.getClippedImage ({ 10, 10, 90, 60 }));
    }));
    ASSERT_NO_FATAL_FAILURE (closeMenu (app));

    // "Update thumbnail image" in the plug-in's menu pictures the editor again over an existing picture.
    ASSERT_TRUE (writeJpeg (file, juce::Image (juce::Image::RGB, 40, 40, true)));
    ASSERT_NO_FATAL_FAILURE (choosePluginMenuItem (app, "Update thumbnail image"));
    EXPECT_TRUE (app.waitUntil ([&file] { return showsCheckerboard (readJpeg (file)); }, pictureTimeoutMs));

    if (upload)
    {
        const auto request = server.waitForRequest (1, uploadTimeoutMs);
        ASSERT_TRUE (request.has_value()) << app.getProgramOutput();
        expectUpload (*request);
    }

    // One upload for each picture, none without consent.
    EXPECT_EQ (server.getNumRequests(), upload ? 2 : 0);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    app.end();
}

INSTANTIATE_TEST_SUITE_P (Upload, PluginPictureSystem, ::testing::Bool(),
                          [] (const ::testing::TestParamInfo<bool>& info) { return info.param ? "WithConsent" : "WithoutConsent"; });
