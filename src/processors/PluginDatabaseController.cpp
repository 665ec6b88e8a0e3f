/*
 * Finds known plug-ins that have no thumbnail on disk and fetches pictures for them from a
 * configured web service. startThumbnailCheck runs a checker thread, whose list reaches
 * checkFinished by a posted message; that starts a download thread, which asks in batches, filters
 * the offered pictures, saves what passes and finally posts downloadFinished. One lock guards the
 * thread objects and the two running flags. The threads report by posted message and do not take
 * that lock themselves, so they can be joined while it is held.
 */
#include "processors/PluginDatabaseController.h"
#include "app/AppGlobals.h"
#include "app/AppSupportFolder.h"
#include "app/BoundedJson.h"
#include "app/SettingsKeys.h"

namespace
{
    const juce::String thumbnailsFolder ("Thumbnails/");
    const juce::String thumbnailExtension (".jpg");

    // A redirect could lead to any host or scheme; every address fetched has passed the trust check itself.
    constexpr int maxRedirects = 0;

    // The answer lists at most 50 pictures by name and address; anything far larger is not an answer.
    constexpr int maxAnswerBytes = 1024 * 1024;

    // Without a time-out of the URL layer a stalled server would hold a thread that is asked to stop.
    constexpr int networkTimeoutMs = 10000;
    constexpr int readChunkBytes = 16384;
}

const juce::String PluginDatabaseController::requestPath ("/api/plugin-types/request-images");
const juce::String PluginDatabaseController::uploadPath ("/api/plugin-types/upload-image");

//==============================================================================
class PluginDatabaseController::ThumbnailCheckerThread  : public juce::Thread
{
public:
    // The list is the thread's own copy, so the live plug-in list may change while the check runs.
    ThumbnailCheckerThread (PluginDatabaseController& c, juce::Array<juce::PluginDescription> knownTypes)
        : juce::Thread ("ThumbnailChecker"),
          controller (&c),
          types (std::move (knownTypes))
    {
    }

    // Joined here, not left to the base class: run uses members of this class, which would be
    // destroyed before the base destructor is reached.
    ~ThumbnailCheckerThread() override
    {
        signalThreadShouldExit();
        waitForThreadToExit (-1);
    }

    void run() override
    {
        juce::Array<MissingThumbnail> missing;

        for (const auto& type : types)
        {
            if (threadShouldExit())
            {
                // A stopped check reports an empty list, so no download starts from half a result,
                // yet the message is still posted and clears checkRunning.
                missing.clear();
                break;
            }

            // Must pick the name as getThumbnailFileForPlugin does; otherwise a picture would be
            // stored under one hash and looked up under another.
            const auto name = type.descriptiveName.isNotEmpty() ? type.descriptiveName : type.name;
            const auto file = getThumbnailFile (type.manufacturerName, name);

            if (! file.existsAsFile())
                missing.add ({ type.manufacturerName, name, type.category, type.version, file.getFullPathName() });
        }

        // Posted, not called: checkFinished takes the controller's lock, and whoever joins this
        // thread may be holding it. The weak reference covers a controller deleted before the
        // message runs.
        juce::MessageManager::callAsync ([weakController = controller, missing = std::move (missing)]
        {
            if (auto* c = weakController.get())
                c->checkFinished (missing);
        });
    }

private:
    juce::WeakReference<PluginDatabaseController> controller;
    const juce::Array<juce::PluginDescription> types;
};

//==============================================================================
class PluginDatabaseController::ThumbnailDownloadThread  : public juce::Thread
{
public:
    ThumbnailDownloadThread (PluginDatabaseController& c, juce::Array<MissingThumbnail> missingList, Service s, Fetcher f)
        : juce::Thread ("ThumbnailDownloader"),
          controller (&c),
          missing (std::move (missingList)),
          service (std::move (s)),
          fetcher (std::move (f))
    {
        for (const auto& record : missing)
            requestedNames.add (juce::File (record.thumbnailPath).getFileName());
    }

    ~ThumbnailDownloadThread() override
    {
        signalThreadShouldExit();
        waitForThreadToExit (-1);
    }

    void run() override
    {
        // A failed request gives an empty list and the loop goes on with the next batch. With
        // batches of 50, 120 records are asked for from 0, 50 and 100.
        for (int start = 0; start < missing.size() && ! threadShouldExit(); start += batchSize)
            for (const auto& [url, name] : requestBatch (start))
                if (! threadShouldExit())
                    savePicture (url, name);

        juce::MessageManager::callAsync ([weakController = controller]
        {
            if (auto* c = weakController.get())
                c->downloadFinished();
        });
    }

private:
    juce::Array<std::pair<juce::String, juce::String>> requestBatch (int start)
    {
        const auto url = juce::URL ("https://" + service.host + requestPath)
                             .withParameter ("appVersion", SettingsKeys::applicationVersionText)
                             .withParameter ("appName", "Velmora")
                             .withParameter ("plugins", createBatchJson (missing, start));

        juce::MemoryBlock answer;

        // The size is tested again because the network fetcher stops only after passing the limit:
        // with 1048576 bytes allowed and chunks of 16384 it may return up to 1064960.
        if (threadShouldExit() || ! fetcher (url, true, maxAnswerBytes, answer) || answer.getSize() > (size_t) maxAnswerBytes)
            return {};

        return parseImageList (answer);
    }

    void savePicture (const juce::String& url, const juce::String& filename)
    {
        const auto name = getSafeFileName (filename);

        // The answer does not choose what files are called: its folder part is cut off, and a name
        // that was not requested is dropped before anything is fetched.
        if (name.isEmpty() || ! requestedNames.contains (name) || ! isAllowedPictureUrl (url))
            return;

        juce::MemoryBlock picture;

        if (! fetcher (juce::URL (url), false, maxPictureBytes, picture)
             || picture.isEmpty() || picture.getSize() > (size_t) maxPictureBytes)
            return;

        const auto image = juce::ImageFileFormat::loadFrom (picture.getData(), picture.getSize());

        // Decoding serves as a test only. The bytes are stored as received, so the .jpg name does
        // not tell their format.
        if (! image.isValid() || image.getHeight() < minPictureHeight)
            return;

        // Written beside the target first, so that a failed write leaves no half picture.
        juce::TemporaryFile temporary (getAppSupportFile (thumbnailsFolder + name));

        // When the write fails, TemporaryFile removes its leftover on destruction and the plug-in
        // still counts as missing at the next check.
        if (temporary.getFile().replaceWithData (picture.getData(), picture.getSize()))
            temporary.overwriteTargetFileWithTemporary();
    }

    bool isAllowedPictureUrl (const juce::String& url) const
    {
        if (juce::URL (url).getScheme() != "https")
            return false;

        // The request and upload endpoints share the service host, which is never empty here.
        const auto host = getHostOf (url);
        // Ports play no part, as getHostOf drops them. A host that cannot be read comes back empty
        // and matches neither side.
        return host == getHostOf ("https://" + service.host) || isUnderSuffix (host, service.trustedHostSuffix);
    }

    juce::WeakReference<PluginDatabaseController> controller;
    const juce::Array<MissingThumbnail> missing;
    const Service service;
    const Fetcher fetcher;
    juce::StringArray requestedNames;
};

//==============================================================================
PluginDatabaseController::PluginDatabaseController (juce::KnownPluginList& known, Fetcher f)
    : knownPlugins (known),
      fetcher (f != nullptr ? std::move (f) : createNetworkFetcher())
{
}

PluginDatabaseController::~PluginDatabaseController()
{
    const juce::ScopedLock sl (lock);
    checker.reset();
    downloader.reset();
}

void PluginDatabaseController::startThumbnailCheck()
{
    const juce::ScopedLock sl (lock);

    // A second start is ignored until checkFinished has cleared the flag. The early returns below
    // leave it unset, so a declined start can be tried again.
    if (checkRunning)
        return;

    // The user's plug-in list leaves the machine only with the consent of the first-start question.
    if (appSettings == nullptr || ! appSettings->getBoolValue (SettingsKeys::createPluginThumnails, SettingsDefaults::createPluginThumnails))
        return;

    service = { appSettings->getValue (SettingsKeys::pluginImageServiceHost).trim(), appSettings->getValue (SettingsKeys::pluginImageTrustedHostSuffix).trim() };

    // Catches an empty host setting as well as one that getHostOf cannot read.
    if (getHostOf ("https://" + service.host).isEmpty())
        return;

    checker.reset();
    checkRunning = true;
    checker = std::make_unique<ThumbnailCheckerThread> (*this, knownPlugins.getTypes());
    checker->startThread();
}

bool PluginDatabaseController::isCheckRunning() const
{
    const juce::ScopedLock sl (lock);
    return checkRunning;
}

bool PluginDatabaseController::isDownloadRunning() const
{
    const juce::ScopedLock sl (lock);
    return downloadRunning;
}

void PluginDatabaseController::checkFinished (juce::Array<MissingThumbnail> missing)
{
    const juce::ScopedLock sl (lock);
    checkRunning = false;

    // A list that arrives during a download is dropped; what is still missing then is found by a
    // later check.
    if (missing.isEmpty() || downloadRunning)
        return;

    downloader.reset();
    downloadRunning = true;
    // Service and fetcher are handed over as copies, so a later start that reads new settings does
    // not affect a running download.
    downloader = std::make_unique<ThumbnailDownloadThread> (*this, std::move (missing), service, fetcher);
    downloader->startThread();
}

void PluginDatabaseController::downloadFinished()
{
    const juce::ScopedLock sl (lock);
    downloadRunning = false;
}

//==============================================================================
juce::File PluginDatabaseController::getThumbnailFile (const juce::String& manufacturer, const juce::String& pluginName)
{
    // Hashing avoids characters that a file system might refuse: hashes 255 and 4096 make
    // ff-1000.jpg. Stored pictures are found again by this name, so a changed scheme would orphan
    // them.
    return getAppSupportFile (thumbnailsFolder + juce::String::toHexString (manufacturer.hashCode())
                                  + "-" + juce::String::toHexString (pluginName.hashCode64()) + thumbnailExtension);
}

juce::File PluginDatabaseController::getThumbnailFileForPlugin (const juce::PluginDescription& description)
{
    return getThumbnailFile (description.manufacturerName,
                             description.descriptiveName.isNotEmpty() ? description.descriptiveName : description.name);
}

juce::String PluginDatabaseController::getHostOf (const juce::String& url)
{
    if (! url.contains ("://"))
        return {};

    // An authority of Pics:8443 followed by a path is kept as Pics:8443 here and returned as pics
    // below.
    const auto authority = url.fromFirstOccurrenceOf ("://", false, false)
                              .upToFirstOccurrenceOf ("/", false, false)
                              .upToFirstOccurrenceOf ("?", false, false)
                              .upToFirstOccurrenceOf ("#", false, false);

    // User information before an @, a backslash, which parsers read differently, and a bracketed
    // IPv6 address, whose colons would break the port cut below, all count as unreadable.
    if (authority.containsAnyOf ("@\\") || authority.startsWithChar ('['))
        return {};

    return authority.upToFirstOccurrenceOf (":", false, false).toLowerCase();
}

// The added dot makes the match end at a label border: suffix b.c takes b.c and a.b.c, but not
// ab.c. An empty suffix matches nothing, which leaves only the service host.
bool PluginDatabaseController::isUnderSuffix (const juce::String& host, const juce::String& suffix)
{
    if (host.isEmpty() || suffix.isEmpty())
        return false;

    return host.equalsIgnoreCase (suffix) || host.toLowerCase().endsWith ("." + suffix.toLowerCase());
}

juce::String PluginDatabaseController::createBatchJson (const juce::Array<MissingThumbnail>& records, int start)
{
    juce::Array<juce::var> batch;

    for (int i = start; i < juce::jmin (start + batchSize, records.size()); ++i)
    {
        const auto& record = records.getReference (i);
        auto entry = std::make_unique<juce::DynamicObject>();
        entry->setProperty ("manufacturerName", record.manufacturer);
        entry->setProperty ("vendor", record.manufacturer);
        entry->setProperty ("pluginName", record.pluginName);
        // Only the file name is sent; the local folder stays out of the request.
        entry->setProperty ("fileName", juce::File (record.thumbnailPath).getFileName());
        entry->setProperty ("category", record.category);
        entry->setProperty ("version", record.version);
        // The var takes over the reference-counted object, hence the release.
        batch.add (juce::var (entry.release()));
    }

    return juce::JSON::toString (juce::var (batch), false, 15);
}

juce::String PluginDatabaseController::getSafeFileName (const juce::String& name)
{
    // Either separator counts, whatever the platform: a/b\c.jpg gives c.jpg. Without one both
    // searches return -1 and the substring starts at 0.
    const auto lastSeparator = juce::jmax (name.lastIndexOfChar ('/'), name.lastIndexOfChar ('\\'));
    const auto fileName = name.substring (lastSeparator + 1);

    if (fileName.isEmpty() || fileName.startsWithChar ('.') || fileName.contains ("..") || fileName.containsChar (0))
        return {};

    return fileName;
}

juce::Array<std::pair<juce::String, juce::String>> PluginDatabaseController::parseImageList (const juce::MemoryBlock& answer)
{
    juce::Array<std::pair<juce::String, juce::String>> images;
    juce::String problem;
    // Built with an explicit length, as the received bytes need not end in a zero.
    const auto parsed = BoundedJson::parse (std::string (static_cast<const char*> (answer.getData()), answer.getSize()), problem);

    if (! parsed.isObject())
        return images;

    if (auto* list = parsed["images"].getArray())
    {
        for (const auto& element : *list)
        {
            // A malformed entry is skipped on its own and the rest of the list still counts.
            if (! element.isObject())
                continue;

            const auto url = element["url"].toString();
            const auto filename = element["filename"].toString();

            if (url.isNotEmpty() && filename.isNotEmpty())
                images.add ({ url, filename });
        }
    }

    return images;
}

//==============================================================================
PluginDatabaseController::Fetcher PluginDatabaseController::createNetworkFetcher()
{
    return [] (const juce::URL& url, bool post, int maxBytes, juce::MemoryBlock& body)
    {
        const auto parameters = post ? juce::URL::ParameterHandling::inPostData : juce::URL::ParameterHandling::inAddress;
        auto stream = url.createInputStream (juce::URL::InputStreamOptions (parameters)
                                                 .withConnectionTimeoutMs (networkTimeoutMs)
                                                 .withNumRedirectsToFollow (maxRedirects));

        if (stream == nullptr)
            return false;

        // The division keeps the first digit: 204 gives 2 and passes, while 302 gives 3, so a
        // redirect, which is not followed, fails here. A stream of another type has no status to
        // test.
        if (auto* web = dynamic_cast<juce::WebInputStream*> (stream.get()); web != nullptr && web->getStatusCode() / 100 != 2)
            return false;

        // Read in steps so that a thread asked to stop gives up between them.
        juce::MemoryOutputStream out (body, false);
        juce::HeapBlock<char> chunk (readChunkBytes);

        // Goes on at exactly the limit, so that an oversized body ends above it and the caller can
        // tell.
        while (! stream->isExhausted() && out.getDataSize() <= (size_t) maxBytes)
        {
            if (juce::Thread::currentThreadShouldExit())
                return false;

            const auto read = stream->read (chunk.get(), readChunkBytes);

            if (read <= 0)
                break;

            out.write (chunk.get(), (size_t) read);
        }

        // Destroying out on return trims body to the bytes written, so the size that the callers
        // test is the real one.
        return true;
    };
}
