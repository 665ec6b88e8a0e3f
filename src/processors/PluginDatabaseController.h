#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/**
    Fills the folder "Thumbnails/" of the per-user folder with pictures of the known plug-in types from
    the plug-in image service: a checker thread lists the types without a picture, and a downloader
    thread asks the service for them in batches of 50 and saves the pictures that come back.

    Nothing is sent unless the user agreed to plug-in images at the first start ("CreatePluginThumnails")
    and a service host is set ("PluginImageServiceHost"); pictures are fetched only over https from the
    service host or a host under the trusted suffix ("PluginImageTrustedHostSuffix").

    The threads read only their own copies and reach the controller only through calls posted to the
    message thread, which do nothing once the controller is gone. Stopping never kills a thread: each
    looks at its exit flag between steps, and network reads give up after a time-out.

    Owned by the plug-in type manager; message thread only, apart from the threads' own work.
*/
class PluginDatabaseController
{
public:
    /** Fetches the url, with its parameters as a form-encoded POST body when post is set, into body;
        reads at most maxBytes + 1 bytes so that a longer answer shows. False when the fetch failed.
        Runs on the controller's threads. */
    using Fetcher = std::function<bool (const juce::URL& url, bool post, int maxBytes, juce::MemoryBlock& body)>;

    /** Copies of known types are taken from the list; the fetcher defaults to the network. */
    explicit PluginDatabaseController (juce::KnownPluginList& knownPlugins, Fetcher fetcher = {});

    /** Stops both threads, waiting for them. */
    ~PluginDatabaseController();

    static constexpr int batchSize = 50;
    static constexpr int maxPictureBytes = 100000;
    static constexpr int minPictureHeight = 10;

    static const juce::String requestPath;
    static const juce::String uploadPath;

    //==============================================================================
    /** Starts a check unless one runs, the user has not agreed or no service host is set. */
    void startThumbnailCheck();

    bool isCheckRunning() const;
    bool isDownloadRunning() const;

    //==============================================================================
    /** "Thumbnails/" + hex (32-bit hash of maker) + "-" + hex (64-bit hash of name) + ".jpg" in the
        per-user folder. */
    static juce::File getThumbnailFile (const juce::String& manufacturer, const juce::String& pluginName);

    /** The same for the type's maker and descriptive name (its name when that is empty). */
    static juce::File getThumbnailFileForPlugin (const juce::PluginDescription& description);

    /** The host of an absolute URL, lower case and without port; empty when there is none or the URL
        names a user ("user@host"), whose real host is easily misread. */
    static juce::String getHostOf (const juce::String& url);

    /** Whether the host is the suffix or ends with "." and the suffix, ignoring case; an empty suffix
        trusts nothing. */
    static bool isUnderSuffix (const juce::String& host, const juce::String& suffix);

    /** One type without a picture. */
    struct MissingThumbnail
    {
        juce::String manufacturer, pluginName, category, version, thumbnailPath;
    };

    /** The JSON array of the request for the records from start, at most batchSize of them. */
    static juce::String createBatchJson (const juce::Array<MissingThumbnail>& records, int start);

    /** The last path element of a picture name from the service, or empty when it is not a plain file
        name (a "..", a leading dot, nothing left). */
    static juce::String getSafeFileName (const juce::String& name);

    /** Reads the answer's "images" as (url, filename) pairs, skipping elements without both; an answer
        that is not bounded JSON lists nothing. */
    static juce::Array<std::pair<juce::String, juce::String>> parseImageList (const juce::MemoryBlock& answer);

private:
    class ThumbnailCheckerThread;
    class ThumbnailDownloadThread;

    struct Service
    {
        juce::String host, trustedHostSuffix;
    };

    void checkFinished (juce::Array<MissingThumbnail> missing);
    void downloadFinished();
    static Fetcher createNetworkFetcher();

    juce::KnownPluginList& knownPlugins;
    const Fetcher fetcher;

    std::unique_ptr<ThumbnailCheckerThread> checker;
    std::unique_ptr<ThumbnailDownloadThread> downloader;
    juce::CriticalSection lock;
    bool checkRunning = false, downloadRunning = false;
    Service service;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginDatabaseController)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginDatabaseController)
};
