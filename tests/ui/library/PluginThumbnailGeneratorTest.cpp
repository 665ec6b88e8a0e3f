/*
 * Checks, with real windows and files, when a plug-in window is captured, how its picture is
 * scaled and named, and when it is uploaded. The tests show an EditorWindow of one known colour,
 * ask the generator for a thumbnail, run the message loop and read the file on disk. An expected
 * picture is awaited by polling for its file; that nothing was written is checked only after the
 * capture delay, since an earlier check would prove nothing. UploadServer plays the receiving
 * service on its own thread and hands over the request under a lock.
 */
#include "LibraryFixture.h"

#include "app/AwaitTimers.h"
#include "app/SettingsKeys.h"
#include "processors/PluginDatabaseController.h"
#include "ui/library/NativeWindowSnapshot.h"
#include "ui/library/PluginThumbnailGenerator.h"

using namespace librarytest;

namespace
{
    constexpr int pluginThumbnailGeneratorWaitMs = 15000;

    /** A plain window filled with one colour, on the screen at the bounds. */
    struct EditorWindow  : public juce::Component
    {
        EditorWindow (juce::Rectangle<int> bounds, juce::Colour c)  : colour (c)
        {
            // Set before addToDesktop(), which reads it to decide whether the native window is
            // semi-transparent; paint() keeps the promise by filling the whole area.
            setOpaque (true);
            setBounds (bounds);
            addToDesktop (0);
            setVisible (true);
            velmora::test::dispatchMessagesUntil ([this] { return isShowing() && getPeer() != nullptr; }, pluginThumbnailGeneratorWaitMs);
        }

        void paint (juce::Graphics& g) override     { g.fillAll (colour); }

        juce::Colour colour;
    };

    /** One HTTP server connection on 127.0.0.1 that keeps the request it receives and answers 200. */
    struct UploadServer  : public juce::Thread
    {
        UploadServer()  : juce::Thread ("UploadServer")
        {
            // Port 0 lets the system pick a free one. Listening starts before the thread, so
            // getAddress() knows the port once the object exists and run() finds a socket ready to
            // accept.
            listening = socket.createListener (0, "127.0.0.1");
            startThread();
        }

        // The exit flag comes first, so that run(), woken by the closed socket, sees it and
        // returns. The thread has to end before the members it uses are destroyed.
        ~UploadServer() override
        {
            signalThreadShouldExit();
            socket.close();
            stopThread (5000);
        }

        juce::String getAddress() const     { return "http://127.0.0.1:" + juce::String (socket.getBoundPort()); }

        void run() override
        {
            std::unique_ptr<juce::StreamingSocket> client (socket.waitForNextConnection());

            if (client == nullptr || threadShouldExit())
                return;

            juce::MemoryBlock received;
            char buffer[4096];
            int bodyStart = -1, contentLength = -1;
            bool continued = false;

            while (! threadShouldExit())
            {
                // Waits in steps of 200 ms, so that an exit request is noticed while the client is
                // silent.
                if (client->waitUntilReady (true, 200) <= 0)
                    continue;

                const auto n = client->read (buffer, sizeof (buffer), false);

                if (n <= 0)
                    break;

                received.append (buffer, (size_t) n);
                const auto text = received.toString();

                // The blank line that ends the headers may be split over two reads, so the whole
                // text is searched, not the latest piece.
                if (bodyStart < 0 && text.contains ("\r\n\r\n"))
                {
                    bodyStart = text.indexOf ("\r\n\r\n") + 4;
                    // The number ends at the first character that is no digit. Without this header
                    // it is 0, and the request counts as complete after the blank line.
                    contentLength = text.fromFirstOccurrenceOf ("Content-Length:", false, true).getIntValue();

                    // A client that sends this header holds its body back for a while, waiting to
                    // be told to go on.
                    if (text.containsIgnoreCase ("Expect: 100-continue") && ! continued)
                    {
                        continued = true;
                        const juce::String goOn ("HTTP/1.1 100 Continue\r\n\r\n");
                        client->write (goOn.toRawUTF8(), (int) goOn.getNumBytesAsUTF8());
                    }
                }

                // Counts bytes, not characters, because the JPEG in the body is not text. With 300
                // bytes of headers and a content length of 5000, reading ends at 5300 bytes.
                if (bodyStart >= 0 && (int) received.getSize() >= bodyStart + contentLength)
                    break;
            }

            const juce::String answer ("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
            client->write (answer.toRawUTF8(), (int) answer.getNumBytesAsUTF8());

            // Request and count change under one lock, after the answer was written, so whoever
            // sees a count of 1 can read the request that belongs to it.
            const juce::ScopedLock sl (lock);
            request = received;
            ++requests;
        }

        int getRequests() const             { const juce::ScopedLock sl (lock); return requests; }
        juce::String getRequest() const     { const juce::ScopedLock sl (lock); return request.toString(); }

        juce::StreamingSocket socket;
        bool listening = false;
        juce::CriticalSection lock;
        juce::MemoryBlock request;
        int requests = 0;
    };

    struct PluginThumbnailGeneratorTest  : public LibraryFixture
    {
        juce::File fileOf (const juce::PluginDescription& type)     { return PluginDatabaseController::getThumbnailFileForPlugin (type); }

        bool waitForFile (const juce::File& file)
        {
            return velmora::test::dispatchMessagesUntil ([&file] { return file.existsAsFile() && file.getSize() > 0; }, pluginThumbnailGeneratorWaitMs);
        }

        /** Waits until a capture asked for just now would have been made, for checks that nothing
            was written; then delivers what the capture posted. */
        void waitPastCapture()
        {
            // A failed ASSERT leaves only this method, not the test that called it, and it needs a
            // method that returns void.
            ASSERT_TRUE (velmora::test::awaitTimersDueWithin (PluginThumbnailGenerator::captureDelayMs, pluginThumbnailGeneratorWaitMs));
            ASSERT_TRUE (velmora::test::deliverPendingMessages());
        }

        static juce::Image readPicture (const juce::File& file)
        {
            juce::FileInputStream in (file);
            return juce::JPEGImageFormat().decodeImage (in);
        }

        PluginThumbnailGenerator generator;
        const juce::PluginDescription type = makeType ("VST3", "abc", "abc");
    };
}

//==============================================================================
TEST_F (PluginThumbnailGeneratorTest, PicturesFitIn400PixelsAndFilesAreNamedFromTheHashes)
{
    struct Case { int w, h, expectedW, expectedH; };
    // The longer side becomes 400 and the other is rounded down: 800 x 400 / 1200 = 266.67 gives
    // 266, and 50 x 400 / 401 = 49.88 gives 49. Pictures that already fit, 400 x 400 included,
    // keep their size.
    const Case cases[] = { { 1200, 800, 400, 266 }, { 800, 1200, 266, 400 }, { 300, 200, 300, 200 },
                           { 400, 400, 400, 400 }, { 401, 50, 400, 49 } };

    for (const auto& c : cases)
    {
        const auto scaled = PluginThumbnailGenerator::scaleToFit (juce::Image (juce::Image::RGB, c.w, c.h, true));
        EXPECT_EQ (scaled.getWidth(), c.expectedW) << c.w << " x " << c.h;
        EXPECT_EQ (scaled.getHeight(), c.expectedH) << c.w << " x " << c.h;
    }

    // Both parts are hashes of "abc" in hex: with multiplier 31, (97 x 31 + 98) x 31 + 99 = 96354
    // or 17862; with multiplier 101, 999494 or f4046. Short values are not padded with zeros.
    EXPECT_EQ (fileOf (type).getFileName(), "17862-f4046.jpg");
    EXPECT_EQ (fileOf (makeType ("VST", "Dragonfly Room Reverb", "Michael Willis")).getFileName(),
               "5318dcd5-3578e718a6170d35.jpg");
    EXPECT_EQ (fileOf (type).getParentDirectory(), thumbnails());
}

// A new type's window is captured 1.5 s after the request: the window's pixels, scaled to fit, as a
// JPEG. The same type is not captured again in the run unless forced.
TEST_F (PluginThumbnailGeneratorTest, ANewTypesWindowIsCapturedOncePerRunUnlessForced)
{
    // Needs a screen of at least 1250 x 850, since a window that reaches past the edge is not
    // captured.
    EditorWindow window ({ 50, 50, 1200, 800 }, juce::Colours::orange);
    const auto file = fileOf (type);

    generator.requestThumbnail (&window, type, false);
    EXPECT_FALSE (file.exists()) << "captured only after the delay";
    ASSERT_TRUE (waitForFile (file));

    auto picture = readPicture (file);
    ASSERT_TRUE (picture.isValid());
    EXPECT_EQ (picture.getWidth(), 400);
    EXPECT_EQ (picture.getHeight(), 266);
    // The middle of the 400 x 266 picture. The tolerance of 12 allows for what JPEG loses around
    // orange, which is 255, 165, 0.
    const auto pixel = picture.getPixelAt (200, 133);
    EXPECT_NEAR (pixel.getRed(), 255, 12);
    EXPECT_NEAR (pixel.getGreen(), 165, 12);
    EXPECT_NEAR (pixel.getBlue(), 0, 12);

    // Gone meanwhile, but the type was done in this run.
    ASSERT_TRUE (file.deleteFile());
    generator.requestThumbnail (&window, type, false);
    waitPastCapture();
    EXPECT_FALSE (file.exists());

    // The new colour and size tell the forced picture from the first one. The file is still absent
    // here, so waitForFile() cannot be satisfied by an old picture.
    window.colour = juce::Colours::blue;
    window.setSize (300, 200);
    window.repaint();
    generator.requestThumbnail (&window, type, true);
    ASSERT_TRUE (waitForFile (file));
    picture = readPicture (file);
    EXPECT_EQ (picture.getWidth(), 300);
    EXPECT_EQ (picture.getHeight(), 200);
    EXPECT_GT (picture.getPixelAt (150, 100).getBlue(), 200);
}

// An existing picture stops a capture that is not forced, also of a type new to this run.
TEST_F (PluginThumbnailGeneratorTest, AnExistingPictureStopsAnUnforcedCapture)
{
    EditorWindow window ({ 50, 50, 200, 100 }, juce::Colours::red);
    const auto file = fileOf (type);
    ASSERT_TRUE (file.replaceWithText ("old picture"));

    generator.requestThumbnail (&window, type, false);
    waitPastCapture();
    EXPECT_EQ (file.loadFileAsString(), "old picture");
}

// The framework's capture crashes on windows that are not wholly on the screen or not mapped: those
// are skipped, a destroyed window too, and a forced update keeps the old picture when it skips.
TEST_F (PluginThumbnailGeneratorTest, WindowsThatCannotBeReadKeepTheOldPicture)
{
    // Covers all displays together. With a right edge at 1920, the second window below would span
    // 1820 to 2220, with 300 of its 400 pixels outside.
    const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (false);

    struct Case { const char* what; juce::Rectangle<int> bounds; bool visible; };
    const Case cases[] =
    {
        { "left of the screen",     { -200, 100, 400, 300 },                     true },
        { "over the right edge",    { screen.getRight() - 100, 100, 400, 300 },  true },
        { "below the bottom",       { 100, screen.getBottom() - 50, 400, 300 },  true },
        { "hidden",                 { 100, 100, 400, 300 },                      false },
    };

    const auto file = fileOf (type);

    for (const auto& c : cases)
    {
        EditorWindow window (c.bounds, juce::Colours::green);
        // The constructor shows the window, so the hidden case hides it again. Its bounds match a
        // place on the screen, which leaves visibility as the reason to skip it.
        window.setVisible (c.visible);
        velmora::test::deliverPendingMessages();

        EXPECT_FALSE (NativeWindowSnapshot::canCapture (window)) << c.what;
        EXPECT_FALSE (NativeWindowSnapshot::capture (window).isValid()) << c.what;

        ASSERT_TRUE (file.replaceWithText ("old picture"));
        // Forced, so neither the existing file nor an earlier request can be why nothing is
        // written.
        generator.requestThumbnail (&window, type, true);
        waitPastCapture();
        EXPECT_EQ (file.loadFileAsString(), "old picture") << c.what;
    }

    {
        auto window = std::make_unique<EditorWindow> (juce::Rectangle<int> (100, 100, 300, 200), juce::Colours::green);
        // Shows that this window could be captured, so that its destruction is what stops the
        // picture.
        EXPECT_TRUE (NativeWindowSnapshot::canCapture (*window));
        generator.requestThumbnail (window.get(), type, true);
        // No messages run between request and destruction, so the capture cannot come first.
        window.reset();
    }

    waitPastCapture();
    EXPECT_EQ (file.loadFileAsString(), "old picture") << "a window destroyed during the delay";
}

// With the user's consent the picture is posted once, as multipart form data with its fields in
// order; without it nothing is sent.
TEST_F (PluginThumbnailGeneratorTest, PicturesAreUploadedOnlyWithConsent)
{
    UploadServer server;
    ASSERT_TRUE (server.listening);
    appSettings->setValue (SettingsKeys::pluginImageServiceHost, server.getAddress());

    EditorWindow window ({ 50, 50, 200, 100 }, juce::Colours::red);
    generator.requestThumbnail (&window, type, false);
    ASSERT_TRUE (waitForFile (fileOf (type)));
    EXPECT_FALSE (generator.isUploading());
    EXPECT_EQ (server.getRequests(), 0);

    appSettings->setValue (SettingsKeys::uploadPluginThumnails, true);
    // Forced, because the first request left a picture that would stop this one.
    generator.requestThumbnail (&window, type, true);
    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&server] { return server.getRequests() == 1; }, pluginThumbnailGeneratorWaitMs));

    const auto request = server.getRequest();
    EXPECT_TRUE (request.startsWith ("POST /api/plugin-types/upload-image ")) << request.substring (0, 200);
    EXPECT_TRUE (request.containsIgnoreCase ("Content-Type: multipart/form-data"));

    juce::StringArray parts;
    const auto body = request.fromFirstOccurrenceOf ("\r\n\r\n", false, false);

    // Each pass cuts the text after the next field opening and adds what stands before the closing
    // quote, so name="appName" adds appName. The text gets shorter every time, which ends the
    // loop.
    for (auto rest = body; rest.contains ("form-data; name=\"");)
    {
        rest = rest.fromFirstOccurrenceOf ("form-data; name=\"", false, false);
        parts.add (rest.upToFirstOccurrenceOf ("\"", false, false));
    }

    EXPECT_EQ (parts.joinIntoString (" "), "appVersion appName manufacturerName vendor pluginName category version fileName image");
    EXPECT_TRUE (body.contains ("name=\"fileName\"\r\n\r\n17862-f4046.jpg\r\n"));
    EXPECT_TRUE (body.contains ("name=\"image\"; filename=\"17862-f4046.jpg\""));
    EXPECT_TRUE (body.contains ("name=\"appName\"\r\n\r\nVelmora\r\n"));
    EXPECT_TRUE (body.contains ("Content-Type: image/jpeg"));
}

// The service address comes from the settings: https for a named host, plain http only on loopback.
TEST_F (PluginThumbnailGeneratorTest, TheServiceAddressIsHttpsOrALocalService)
{
    struct Case { const char* host; const char* address; };
    // An unset host and a refused one both give an empty address. A slash at the end is dropped,
    // so that a path beginning with one can follow.
    const Case cases[] = { { "",                       "" },
                           { "images.example.org",     "https://images.example.org" },
                           { "http://127.0.0.1:8080/", "http://127.0.0.1:8080" },
                           { "http://example.org",     "" } };

    for (const auto& c : cases)
    {
        appSettings->setValue (SettingsKeys::pluginImageServiceHost, c.host);
        EXPECT_EQ (PluginThumbnailGenerator::getServiceAddress(), c.address) << c.host;
    }
}
