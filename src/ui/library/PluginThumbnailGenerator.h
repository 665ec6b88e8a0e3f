#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    Makes the thumbnail pictures of the plug-in menu from the plug-ins' own editor windows: asked for a
    type whose picture does not exist yet, it waits 1.5 seconds for the window to draw itself, captures
    it, scales it to fit in 400 x 400 and writes it as a JPEG into "Thumbnails/" of the per-user folder.
    When the user agreed to contribute pictures ("UploadPluginThumnails"), the file is then uploaded to
    the plug-in image service on the thread "UploadThread".

    A type is captured at most once per run unless forced; across runs its file stops a new capture.
    Only the latest request within the delay counts. A failed capture keeps the old picture.

    Requests and captures run on the message thread; the upload works on copies handed to its thread.
*/
class PluginThumbnailGenerator  : private juce::Timer,
                                  private juce::Thread
{
public:
    PluginThumbnailGenerator();

    /** Stops the timer and waits for a running upload to end. */
    ~PluginThumbnailGenerator() override;

    static constexpr int captureDelayMs = 1500;
    static constexpr int maxPictureSide = 400;
    static constexpr int connectionTimeoutMs = 15000;

    /** Asks for a picture of the window for the type; see the class. Returns at once. */
    void requestThumbnail (juce::Component* window, const juce::PluginDescription& description, bool force);

    /** The picture as written: images larger than 400 pixels on a side are scaled down to fit. */
    static juce::Image scaleToFit (const juce::Image& image);

    /** What one upload sends. */
    struct Upload
    {
        juce::File file;
        juce::String manufacturerName, pluginName, category, version;
    };

    /** The multipart POST request of an upload to the service at the base address. */
    static juce::URL createUploadRequest (const juce::String& serviceAddress, const Upload& upload);

    /** The service's base address from the settings: "https://" and the service host, or the host as
        given when it names plain "http://" on the loopback address (a local service); empty when no
        usable host is set. */
    static juce::String getServiceAddress();

    /** Whether an upload is running now. */
    bool isUploading() const                        { return isThreadRunning(); }

private:
    void timerCallback() override;
    void run() override;

    bool writePicture (const juce::Image& picture) const;
    void startUpload();

    juce::StringArray done;
    juce::File thumbnailFile;
    juce::String descriptiveName, manufacturerName, version, category;
    juce::Component::SafePointer<juce::Component> window;

    // Written on the message thread only while the thread is not running, read by it when it starts.
    Upload upload;
    juce::String uploadAddress;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginThumbnailGenerator)
};
