/*
 * Drives the controller that finds plug-ins without a picture and downloads the pictures, with a
 * fake service in place of the network. A check collects the known plug-ins whose picture file is
 * missing and posts them in batches as JSON; the answer lists addresses and file names, from which
 * pictures are fetched, checked and saved. Most tests fill the plug-in list and the service's
 * tables, run a check while dispatching messages, and then look at the recorded requests and the
 * thumbnail folder. The service is called on the controller's threads, so what it records is read
 * under its mutex. File names, hosts and damaged answers are also tested directly through static
 * functions.
 */
#include <gtest/gtest.h>

#include "app/AppGlobals.h"
#include "app/AppSupportFolder.h"
#include "app/BoundedJson.h"
#include "app/DispatchMessages.h"
#include "app/SettingsKeys.h"
#include "processors/PluginDatabaseController.h"

#include <mutex>

namespace
{
    // Both names lie under .test, a top-level domain reserved for testing, so they belong to no
    // real server.
    const juce::String serviceHost ("images.example.test");
    const juce::String trustedSuffix ("cdn.example.test");

    // Encodes a real JPEG, so that the height can be read from the data. The image starts out
    // cleared, which makes the content depend on the size alone.
    juce::MemoryBlock makePicture (int width, int height)
    {
        juce::Image image (juce::Image::RGB, width, height, true);
        juce::MemoryOutputStream out;
        juce::JPEGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    /** Answers the controller's requests from the test's tables and records them; called on the
        controller's threads. */
    struct FakeService
    {
        struct Request
        {
            juce::String url;
            juce::StringPairArray parameters;
        };

        // Sends everything but a POST to the picture table; a POST is recorded and then answered.
        // A return of false stands for a failed request and leaves body untouched.
        bool fetch (const juce::URL& url, bool post, int maxBytes, juce::MemoryBlock& body)
        {
            if (! post)
                return fetchPicture (url.toString (false), maxBytes, body);

            // Copied under the lock but called after its release, so an answer function may itself
            // use the service without locking the mutex twice.
            std::function<juce::String (const juce::var&)> answerFor;
            Request request { url.toString (false), {} };
            {
                std::scoped_lock lock (mutex);

                // A juce::URL keeps its parameters as two parallel arrays, so index i pairs a name
                // with its value.
                for (int i = 0; i < url.getParameterNames().size(); ++i)
                    request.parameters.set (url.getParameterNames()[i], url.getParameterValues()[i]);

                // Recorded before the request can block or fail, so numRequests() also counts
                // requests that get no answer.
                requests.push_back (request);
                answerFor = answer;
            }

            if (blockRequests)
            {
                // Gives up only when its thread is asked to stop, as the network fetcher does.
                while (! juce::Thread::currentThreadShouldExit())
                    juce::Thread::sleep (5);

                // Reached only by a thread that was asked to stop and left its loop by itself; a
                // killed thread would leave this false.
                sawExitRequest = true;
                return false;
            }

            if (answerFor == nullptr)
                return false;

            // The answer function receives the parsed "plugins" array. The body gets the text's
            // UTF-8 bytes without a terminating zero.
            const auto text = answerFor (juce::JSON::parse (request.parameters["plugins"]));
            body = juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
            return true;
        }

        bool fetchPicture (const juce::String& url, int maxBytes, juce::MemoryBlock& body)
        {
            std::scoped_lock lock (mutex);
            // Noted before the lookup, so an address without a picture in the table shows up here
            // too.
            fetched.add (url);
            const auto picture = pictures.find (url);

            if (picture == pictures.end())
                return false;

            body = picture->second;
            // Hands out up to one byte more than allowed: with maxBytes at 100000, a body of
            // 100001 bytes arrives whole. The caller can thus tell a picture that is too large
            // from one that just fits.
            body.setSize (juce::jmin (body.getSize(), (size_t) maxBytes + 1));
            return true;
        }

        // Returns a copy, which the test can read after the lock is gone. An index past the end
        // makes at() throw.
        Request request (size_t index)
        {
            std::scoped_lock lock (mutex);
            return requests.at (index);
        }

        size_t numRequests()
        {
            std::scoped_lock lock (mutex);
            return requests.size();
        }

        // The function holds a plain pointer to this service, so the service must outlive the
        // controller that calls it.
        PluginDatabaseController::Fetcher fetcher()
        {
            return [this] (const juce::URL& url, bool post, int maxBytes, juce::MemoryBlock& body) { return fetch (url, post, maxBytes, body); };
        }

        // Guards what the controller's threads and the test both touch. The tests set pictures and
        // answer without it, which works because they do so before they start a check.
        std::mutex mutex;
        std::vector<Request> requests;
        juce::StringArray fetched;
        std::map<juce::String, juce::MemoryBlock> pictures;
        std::function<juce::String (const juce::var& batch)> answer;
        std::atomic<bool> blockRequests { false }, sawExitRequest { false };
    };

    struct PluginDatabaseControllerTest  : public ::testing::Test
    {
        // The members are built before this body runs, so the controller exists before appSettings
        // is set. It must therefore read the settings when a check starts, not when it is
        // constructed. The assertion catches another owner of the global.
        PluginDatabaseControllerTest()
        {
            jassert (appSettings == nullptr);
            appSettings = &settings;
            settings.setValue (SettingsKeys::createPluginThumnails, true);
            settings.setValue (SettingsKeys::pluginImageServiceHost, serviceHost);
            settings.setValue (SettingsKeys::pluginImageTrustedHostSuffix, trustedSuffix);
            thumbnails().deleteRecursively();
        }

        // The controller goes first, because its threads may still be using the settings or
        // writing pictures. Only then can the global be cleared and the folder deleted for good.
        // In a test that has already reset the controller, the first step does nothing.
        ~PluginDatabaseControllerTest() override
        {
            controller.reset();
            appSettings = nullptr;
            thumbnails().deleteRecursively();
        }

        static juce::File thumbnails()      { return getAppSupportFolder().getChildFile ("Thumbnails"); }

        // Numbers the types from the current size of the list, so a second call goes on where the
        // first ended: in an empty list the first is "Plug 0" with id 1. Name, path and id must
        // differ, since KnownPluginList replaces a duplicate instead of adding it, and the
        // picture's file name comes from the plug-in's name.
        void addTypes (int count)
        {
            for (int i = 0; i < count; ++i)
            {
                juce::PluginDescription type;
                type.pluginFormatName = "VST3";
                type.manufacturerName = "Maker";
                type.name = type.descriptiveName = "Plug " + juce::String (known.getNumTypes());
                type.fileOrIdentifier = "/plugins/" + type.name + ".vst3";
                type.uniqueId = type.deprecatedUid = known.getNumTypes() + 1;
                type.category = "Fx";
                type.version = "1.0";
                known.addType (type);
            }
        }

        juce::File pictureOf (int typeIndex)
        {
            return PluginDatabaseController::getThumbnailFileForPlugin (known.getTypes()[typeIndex]);
        }

        /** Starts a check and waits until it and the download it started have ended. */
        void runCheck()
        {
            controller->startThumbnailCheck();
            // A failed ASSERT leaves only this function, not the test that called it.
            ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([this] { return ! controller->isCheckRunning(); }, 20000));
            // Right after the check, isDownloadRunning() could be false merely because the
            // download has not started. Delivering the pending messages first keeps the last wait
            // from ending too early.
            ASSERT_TRUE (velmora::test::deliverPendingMessages());
            ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([this] { return ! controller->isDownloadRunning(); }, 20000));
        }

        // The order of these members matters: the settings need the file name, and the controller
        // is built from the list and the service. Destruction runs the other way round, so the
        // controller goes before what it uses.
        juce::TemporaryFile settingsFileName { ".xml" };
        SettingsFile settings { settingsFileName.getFile() };
        juce::KnownPluginList known;
        FakeService service;
        std::unique_ptr<PluginDatabaseController> controller { std::make_unique<PluginDatabaseController> (known, service.fetcher()) };
    };
}

//==============================================================================
// The file names the uploader and the plug-in menu share: hex of the maker's 32-bit hash, "-", hex of the
// name's 64-bit hash (of code points), ".jpg"; the descriptive name counts when there is one.
TEST_F (PluginDatabaseControllerTest, ThumbnailFileNamesHashMakerAndName)
{
    // "A" is code point 65, hex 41. The name's hash multiplies by 101 for each further character:
    // "ab" gives 97 * 101 + 98 = 9895, hex 26a7.
    EXPECT_EQ (PluginDatabaseController::getThumbnailFile ("A", "ab"), thumbnails().getChildFile ("41-26a7.jpg"));
    // Both hashes have their top bit set, so they must be written as unsigned hex, without a minus
    // sign. The literal is split before "code" because the hex escape would otherwise take in the
    // letter c.
    EXPECT_EQ (PluginDatabaseController::getThumbnailFile ("Velmora Tests", juce::CharPointer_UTF8 ("Gain \xc3\x9c" "n\xc3\xaf" "code Plugin")),
               thumbnails().getChildFile ("cf7403af-98118bd6d2b2b4a2.jpg"));

    juce::PluginDescription type;
    type.manufacturerName = "A";
    type.name = "ab";
    EXPECT_EQ (PluginDatabaseController::getThumbnailFileForPlugin (type).getFileName(), "41-26a7.jpg");
    type.descriptiveName = "Other";
    EXPECT_EQ (PluginDatabaseController::getThumbnailFileForPlugin (type), PluginDatabaseController::getThumbnailFile ("A", "Other"));
}

// Trust goes to the suffix itself and to hosts below it, never to a host that merely ends in its letters.
TEST_F (PluginDatabaseControllerTest, HostsAndSuffixes)
{
    struct Case { const char* url; const char* host; bool trusted; };

    // The host comes without its port and in lower case, so "img.EXAMPLE.com:8443" gives
    // "img.example.com". An address with an @ or a backslash before the host's end yields no host,
    // since it can be read in two ways.
    const Case cases[] =
    {
        { "https://example.com/a.jpg",              "example.com",          true },
        { "https://img.EXAMPLE.com:8443/a.jpg",     "img.example.com",      true },
        { "https://attackerexample.com/a.jpg",      "attackerexample.com",  false },
        { "https://example.com.evil.net/a.jpg",     "example.com.evil.net", false },
        { "https://example.com@evil.net/a.jpg",     "",                     false },
        { "https://evil.net\\@example.com/a.jpg",   "",                     false },
        { "https://example.com?x=/",                "example.com",          true },
        { "no scheme",                              "",                     false },
    };

    for (const auto& c : cases)
    {
        const auto host = PluginDatabaseController::getHostOf (c.url);
        EXPECT_EQ (host, c.host) << c.url;
        // The suffix is passed with a capital letter while the host is in lower case, so the
        // comparison must ignore case.
        EXPECT_EQ (PluginDatabaseController::isUnderSuffix (host, "Example.com"), c.trusted) << c.url;
    }

    EXPECT_FALSE (PluginDatabaseController::isUnderSuffix ("example.com", ""));
}

// Names from the service are reduced to their last element and must stay plain file names.
TEST_F (PluginDatabaseControllerTest, PictureNamesAreReducedToPlainFileNames)
{
    struct Case { const char* name; const char* expected; };

    // Both kinds of slash separate elements, whatever the platform. The checks apply to what is
    // left after the cut: "up/.." becomes ".." and is refused. "a..jpg" is refused for its double
    // dot, although it names no folder.
    const Case cases[] =
    {
        { "41-26a7.jpg",                    "41-26a7.jpg" },
        { "some/folder/41-26a7.jpg",        "41-26a7.jpg" },
        { "C:\\x/y\\41-26a7.jpg",           "41-26a7.jpg" },
        { "..",                             "" },
        { "up/..",                          "" },
        { "a..jpg",                         "" },
        { ".hidden.jpg",                    "" },
        { "folder/",                        "" },
        { "",                               "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PluginDatabaseController::getSafeFileName (c.name), c.expected) << c.name;
}

//==============================================================================
// One request names the missing pictures; of the answer, only pictures that were asked for, come over
// https from the service or a trusted host, are at most 100000 bytes and at least 10 pixels high are
// saved, byte for byte.
TEST_F (PluginDatabaseControllerTest, DownloadsOnlyRequestedSafePicturesFromTrustedHosts)
{
    addTypes (5);
    ASSERT_TRUE (pictureOf (4).getParentDirectory().createDirectory());
    // The text is no picture, so the file's mere presence must count. Reading the same text at the
    // end shows that it was not overwritten.
    ASSERT_TRUE (pictureOf (4).replaceWithText ("present"));

    const auto name = [this] (int i) { return pictureOf (i).getFileName(); };
    const auto good = makePicture (40, 30);
    // One pixel below the smallest height that is accepted.
    const auto flat = makePicture (40, 9);
    // A valid picture followed by zero bytes, one byte over the limit, so that its size is what
    // rules it out.
    juce::MemoryBlock huge (PluginDatabaseController::maxPictureBytes + 1, true);
    huge.copyFrom (good.getData(), 0, good.getSize());

    struct Entry { juce::String url, filename; };

    // Types 0 and 1 must get their pictures, types 2 and 3 none. The entries with a wrong host or
    // scheme have no picture in the service's table, so the missing file alone would not prove
    // that they were refused; the look at the fetched addresses at the end does.
    const std::vector<Entry> entries =
    {
        { "https://" + serviceHost + "/p0.jpg",             name (0) },                         // saved
        { "https://img." + trustedSuffix + "/p1.jpg",       "nested/folder\\" + name (1) },     // saved as its last part
        { "https://evil" + trustedSuffix + "/p2.jpg",       name (2) },                         // not under the suffix
        { "http://" + serviceHost + "/p2.jpg",              name (2) },                         // not https
        { "https://" + serviceHost + "/p2.jpg",             ".." },
        { "https://" + serviceHost + "/p2.jpg",             "." + name (2) },
        { "https://" + serviceHost + "/p2.jpg",             name (4) },                         // not asked for
        { "https://" + serviceHost + "/flat.jpg",           name (2) },                         // 9 pixels high
        { "https://" + serviceHost + "/huge.jpg",           name (3) },                         // 100001 bytes
        { "https://" + serviceHost + "/missing.jpg",        name (3) },                         // fetch fails
        { "",                                               name (3) },
    };

    service.pictures = { { "https://" + serviceHost + "/p0.jpg", good },
                         { "https://img." + trustedSuffix + "/p1.jpg", good },
                         { "https://" + serviceHost + "/p2.jpg", good },
                         { "https://" + serviceHost + "/flat.jpg", flat },
                         { "https://" + serviceHost + "/huge.jpg", huge } };

    service.answer = [&entries] (const juce::var&)
    {
        // The array starts with an element that is no object, and the answer carries an extra key
        // below. Neither may keep the good entries from being used.
        juce::Array<juce::var> images { juce::var ("not an object") };

        for (const auto& e : entries)
        {
            auto object = std::make_unique<juce::DynamicObject>();
            object->setProperty ("url", e.url);
            object->setProperty ("filename", e.filename);
            // A DynamicObject is reference counted and the var becomes its owner, so the
            // unique_ptr has to let go of it or it would be deleted twice.
            images.add (object.release());
        }

        auto answer = std::make_unique<juce::DynamicObject>();
        answer->setProperty ("images", images);
        answer->setProperty ("other", 1);
        return juce::JSON::toString (juce::var (answer.release()));
    };

    runCheck();

    ASSERT_EQ (service.numRequests(), 1u);
    const auto request = service.request (0);
    EXPECT_EQ (request.url, "https://" + serviceHost + PluginDatabaseController::requestPath);
    // StringArray compares element by element, so the order of the parameters counts as well as
    // their names.
    EXPECT_EQ (request.parameters.getAllKeys(), juce::StringArray ("appVersion", "appName", "plugins"));
    EXPECT_EQ (request.parameters["appVersion"], SettingsKeys::applicationVersionText);
    EXPECT_EQ (request.parameters["appName"], "Velmora");

    const auto batch = juce::JSON::parse (request.parameters["plugins"]);
    ASSERT_TRUE (batch.isArray());
    ASSERT_EQ (batch.size(), 4) << "the type with a picture is not asked for";
    auto* first = batch[0].getDynamicObject();
    ASSERT_NE (first, nullptr);

    juce::StringArray keys;
    for (const auto& property : first->getProperties())
        keys.add (property.name.toString());

    // The parsed object keeps its properties in the order of the text, so this also fixes the
    // order in which they are written.
    EXPECT_EQ (keys, juce::StringArray ("manufacturerName", "vendor", "pluginName", "fileName", "category", "version"));
    EXPECT_EQ (first->getProperty ("vendor").toString(), "Maker");
    EXPECT_EQ (first->getProperty ("pluginName").toString(), known.getTypes()[0].name);
    EXPECT_EQ (first->getProperty ("fileName").toString(), name (0));
    EXPECT_EQ (first->getProperty ("category").toString(), "Fx");

    for (int i : { 0, 1 })
    {
        juce::MemoryBlock saved;
        ASSERT_TRUE (pictureOf (i).loadFileAsData (saved)) << i;
        EXPECT_EQ (saved, good) << i;
    }

    for (int i : { 2, 3 })
        EXPECT_FALSE (pictureOf (i).exists()) << i;

    EXPECT_EQ (pictureOf (4).loadFileAsString(), "present");
    // The three are the pictures of types 0 and 1 and the prepared file of type 4. Folders are
    // counted too, so a "nested" folder made from the second entry's name would show.
    EXPECT_EQ (thumbnails().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 3) << "no stray files";

    // Refused addresses must not even be contacted. The list also holds failed fetches, so an
    // attempt would be seen although it saved nothing.
    std::scoped_lock lock (service.mutex);
    for (const auto& url : service.fetched)
        EXPECT_TRUE (url.startsWith ("https://" + serviceHost) || url.startsWith ("https://img." + trustedSuffix)) << url;
}

// Requests carry at most 50 records, in list order.
TEST_F (PluginDatabaseControllerTest, AsksInBatchesOfFifty)
{
    // 120 missing pictures make batches of 50, 50 and 20.
    addTypes (120);
    // An answer without an image list is no reason to stop: the remaining batches are still
    // expected.
    service.answer = [] (const juce::var&) { return juce::String ("{}"); };

    runCheck();

    ASSERT_EQ (service.numRequests(), 3u);

    for (size_t i = 0; i < 3; ++i)
    {
        const auto batch = juce::JSON::parse (service.request (i).parameters["plugins"]);
        EXPECT_EQ (batch.size(), (int) (i < 2 ? 50 : 20)) << i;
        // Batch i starts at type i * 50, that is at 0, 50 and 100.
        EXPECT_EQ (batch[0]["pluginName"].toString(), known.getTypes()[(int) i * 50].name) << "in list order, batch " << i;
    }
}

// The answer comes from the network: one nested far deeper than the parser's stack allows (which
// crashed the program) or damaged otherwise lists nothing, and the next batch is still asked for.
TEST_F (PluginDatabaseControllerTest, AnAnswerNestedTooDeepListsNothingAndTheNextBatchGoesOn)
{
    // One type more than a batch holds, so the second request asks for the last type alone.
    addTypes (PluginDatabaseController::batchSize + 1);
    const auto good = makePicture (40, 30);
    const auto lastUrl = "https://" + serviceHost + "/last.jpg";
    service.pictures = { { lastUrl, good } };
    // Worked out beforehand, so the answer function need not read the plug-in list on the download
    // thread.
    const auto lastName = pictureOf (PluginDatabaseController::batchSize).getFileName();

    std::atomic<int> answered { 0 };
    service.answer = [&] (const juce::var&) -> juce::String
    {
        // The counter is 0 for the first batch, which gets the damaged answer; later batches get a
        // good one. A saved last picture thus proves that the download went on.
        switch (answered++)
        {
            case 0:  return "{\"images\":" + juce::String::repeatedString ("[", 100000);
            default: return "{\"images\":[{\"url\":\"" + lastUrl + "\",\"filename\":\"" + lastName + "\"}]}";
        }
    };

    runCheck();

    EXPECT_EQ (service.numRequests(), 2u);
    juce::MemoryBlock saved;
    ASSERT_TRUE (pictureOf (PluginDatabaseController::batchSize).loadFileAsData (saved));
    EXPECT_EQ (saved, good);

    // In the first text the brackets are balanced, so only depth is wrong: the outer object adds
    // one level to maxDepth arrays. The second needs std::string, which keeps a zero byte inside
    // the text and counts it in its size.
    const std::pair<const char*, std::string> refused[] = {
        { "too deep",    std::string (R"({"images":)") + std::string (BoundedJson::maxDepth, '[') + std::string (BoundedJson::maxDepth, ']') + "}" },
        { "a zero byte", std::string (R"({"images":[{"url":")") + lastUrl.toStdString() + std::string (1, '\0') + R"(","filename":"a.jpg"}]})" },
        { "cut short",   R"({"images":[{"url":"https://a/b.jpg","filename":)" },
    };

    for (const auto& [what, text] : refused)
        EXPECT_TRUE (PluginDatabaseController::parseImageList (juce::MemoryBlock (text.data(), text.size())).isEmpty()) << what;
}

// Nothing leaves the machine without the user's consent or a service host, and nothing when no picture
// is missing.
TEST_F (PluginDatabaseControllerTest, NothingIsSentWithoutConsentHostOrMissingPictures)
{
    struct Case { const char* what; std::function<void (PluginDatabaseControllerTest&)> prepare; };

    // Each case takes away one condition from a state in which a request would be sent. The
    // functions get the fixture as a parameter because they are built before the loop calls them.
    const Case cases[] =
    {
        { "not asked yet",      [] (auto& t) { t.settings.removeValue (SettingsKeys::createPluginThumnails); } },
        { "declined",           [] (auto& t) { t.settings.setValue (SettingsKeys::createPluginThumnails, false); } },
        { "no host",            [] (auto& t) { t.settings.removeValue (SettingsKeys::pluginImageServiceHost); } },
        { "no known plug-ins",  [] (auto& t) { t.known.clear(); } },
        { "all present",        [] (auto& t)
                                {
                                    for (int i = 0; i < t.known.getNumTypes(); ++i)
                                        ASSERT_TRUE (getAppSupportFile ("Thumbnails/" + t.pictureOf (i).getFileName()).replaceWithText ("x"));
                                } },
    };

    for (const auto& c : cases)
    {
        // Restores what the case before removed or created. Otherwise a case could pass because of
        // its predecessor's change instead of its own.
        settings.setValue (SettingsKeys::createPluginThumnails, true);
        settings.setValue (SettingsKeys::pluginImageServiceHost, serviceHost);
        known.clear();
        addTypes (3);
        thumbnails().deleteRecursively();

        c.prepare (*this);
        runCheck();
        // The count is not reset between cases, so a request in one case also fails those after
        // it. No answer function is set, but a request would still be recorded.
        EXPECT_EQ (service.numRequests(), 0u) << c.what;
    }
}

// A second start while a check runs is ignored; once the download ended a new start checks afresh.
TEST_F (PluginDatabaseControllerTest, StartingWhileACheckRunsDoesNothing)
{
    addTypes (2);
    service.answer = [] (const juce::var&) { return juce::String ("{\"images\": []}"); };

    controller->startThumbnailCheck();
    EXPECT_TRUE (controller->isCheckRunning());
    controller->startThumbnailCheck();
    // runCheck() makes a third start, which must be ignored as well, and then waits for the end.
    // All three together lead to one request.
    runCheck();
    EXPECT_EQ (service.numRequests(), 1u);

    // The empty image list saved nothing, so both types are asked for again.
    runCheck();
    EXPECT_EQ (service.numRequests(), 2u) << "the pictures are still missing";
}

// Going away during a request asks the download thread to stop and waits for it, without killing it;
// its end call then finds no controller.
TEST_F (PluginDatabaseControllerTest, DestructionStopsAWaitingDownloadWithoutKillingIt)
{
    addTypes (2);
    // Set before the start, so that the first request is held until its thread is asked to stop.
    service.blockRequests = true;

    // runCheck() cannot be used here: it waits for the end of the download, which does not come
    // while requests are blocked.
    controller->startThumbnailCheck();
    // The request is recorded before it blocks, so a count of 1 means that the download thread is
    // inside the fetcher.
    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([this] { return service.numRequests() == 1; }, 20000));
    EXPECT_TRUE (controller->isDownloadRunning());

    controller.reset();
    // Read straight after the reset, so the destructor must have waited until the thread left its
    // loop.
    EXPECT_TRUE (service.sawExitRequest);
    // Delivers what the download thread may have posted, now that the controller is gone; handling
    // it must not touch the destroyed object.
    EXPECT_TRUE (velmora::test::deliverPendingMessages());
}
