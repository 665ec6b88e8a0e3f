/*
 * Carries one request through a delayed capture, a JPEG write and an optional upload.
 * requestThumbnail stores the job in members and starts the timer; timerCallback captures, scales
 * and writes on the message thread, and startUpload then copies the job for the upload thread. A
 * step that fails ends the chain, so a picture that could not be written is not uploaded.
 */
#include "ui/library/PluginThumbnailGenerator.h"

#include "app/AppGlobals.h"
#include "app/SettingsKeys.h"
#include "processors/PluginDatabaseController.h"
#include "ui/library/NativeWindowSnapshot.h"

namespace
{
    constexpr int writeBufferBytes = 16384;

    bool isLoopbackHost (const juce::String& host)
    {
        return host == "127.0.0.1" || host == "localhost";
    }
}

PluginThumbnailGenerator::PluginThumbnailGenerator()
    : juce::Thread ("UploadThread")
{
}

PluginThumbnailGenerator::~PluginThumbnailGenerator()
{
    stopTimer();
    // -1 waits without a time limit, so the upload thread has left run() before the members it
    // copies from are destroyed.
    stopThread (-1);
}

void PluginThumbnailGenerator::requestThumbnail (juce::Component* newWindow, const juce::PluginDescription& description, bool force)
{
    const auto file = PluginDatabaseController::getThumbnailFileForPlugin (description);
    const auto key = description.manufacturerName + description.descriptiveName;

    if (! force && (done.contains (key) || file.exists()))
        return;

    // Noted before the capture, so repeated requests for the type during the delay return above
    // and do not restart the timer. A capture that fails is not tried again in this run without
    // force.
    done.add (key);

    thumbnailFile = file;
    window = newWindow;
    descriptiveName = description.descriptiveName;
    manufacturerName = description.manufacturerName;
    category = description.category;
    version = description.version;

    // Restarts a countdown already running; with the members overwritten above, only the latest
    // request is left.
    startTimer (captureDelayMs);
}

void PluginThumbnailGenerator::timerCallback()
{
    stopTimer();

    // A window closed or destroyed meanwhile, one off the screen or not mapped gives no picture, and
    // the old picture, if any, stays.
    auto* target = window.getComponent();

    if (target == nullptr)
        return;

    const auto picture = NativeWindowSnapshot::capture (*target);

    if (! picture.isValid() || ! writePicture (scaleToFit (picture)))
        return;

    if (appSettings != nullptr && appSettings->getBoolValue (SettingsKeys::uploadPluginThumnails, SettingsDefaults::uploadPluginThumnails))
        startUpload();
}

juce::Image PluginThumbnailGenerator::scaleToFit (const juce::Image& image)
{
    const auto w = image.getWidth(), h = image.getHeight();

    if (w <= maxPictureSide && h <= maxPictureSide)
        return image;

    // Width over height: 1000 x 500 gives 2 and becomes 400 x 200, while 300 x 900 gives a third
    // and becomes 133 x 400.
    const auto aspect = (float) w / (float) h;

    if (h > w)
        return image.rescaled ((int) (aspect * (float) maxPictureSide), maxPictureSide);

    return image.rescaled (maxPictureSide, (int) ((float) maxPictureSide / aspect));
}

bool PluginThumbnailGenerator::writePicture (const juce::Image& picture) const
{
    // Written beside the old picture and put in its place only when complete.
    juce::TemporaryFile temporary (thumbnailFile);

    {
        // The inner block closes the stream before the temporary file takes the old one's place,
        // because Windows does not move a file that is still open this way.
        juce::FileOutputStream out (temporary.getFile(), writeBufferBytes);

        if (out.failedToOpen() || ! juce::JPEGImageFormat().writeImageToStream (picture, out))
            return false;

        // Pushes out the buffered bytes first, so that a full disk shows in the status checked
        // next.
        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}

//==============================================================================
juce::String PluginThumbnailGenerator::getServiceAddress()
{
    if (appSettings == nullptr)
        return {};

    const auto host = appSettings->getValue (SettingsKeys::pluginImageServiceHost).trim();

    // Plain http is accepted for the two loopback names only; another host given with it yields an
    // empty address, on which startUpload returns without starting the thread.
    if (host.startsWithIgnoreCase ("http://"))
        return isLoopbackHost (PluginDatabaseController::getHostOf (host)) ? host.trimCharactersAtEnd ("/") : juce::String();

    return PluginDatabaseController::getHostOf ("https://" + host).isNotEmpty() ? "https://" + host : juce::String();
}

juce::URL PluginThumbnailGenerator::createUploadRequest (const juce::String& serviceAddress, const Upload& u)
{
    return juce::URL (serviceAddress + PluginDatabaseController::uploadPath)
               .withParameter ("appVersion", SettingsKeys::applicationVersionText)
               .withParameter ("appName", "Velmora")
               .withParameter ("manufacturerName", u.manufacturerName)
               .withParameter ("vendor", u.manufacturerName)
               .withParameter ("pluginName", u.pluginName)
               .withParameter ("category", u.category)
               .withParameter ("version", u.version)
               .withParameter ("fileName", u.file.getFileName())
               .withFileToUpload ("image", u.file, "image/jpeg");
}

void PluginThumbnailGenerator::startUpload()
{
    // One upload at a time: a picture made meanwhile is not sent.
    if (isThreadRunning())
        return;

    uploadAddress = getServiceAddress();

    if (uploadAddress.isEmpty())
        return;

    // Filled while no thread is running, as checked above, so run() can copy it without a lock.
    upload = { thumbnailFile, manufacturerName, descriptiveName, category, version };
    startThread();
}

void PluginThumbnailGenerator::run()
{
    const auto job = upload;
    const auto address = uploadAddress;

    if (! job.file.existsAsFile())
        return;

    // Errors of any kind are silent: the picture stays on this machine.
    auto stream = createUploadRequest (address, job)
                      .createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inPostData)
                                              .withConnectionTimeoutMs (connectionTimeoutMs));

    // The stream is null when no connection was made. The reply is read to its end and dropped.
    if (stream != nullptr)
        stream->readEntireStreamAsString();
}
