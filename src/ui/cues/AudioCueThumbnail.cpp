#include "ui/cues/AudioCueThumbnail.h"
#include "app/DataModule.h"
#include "cues/AudioCue.h"
#include "engine/AudioCore.h"
#include "engine/AudioCueEngine.h"
#include "engine/AudioCuePlayer.h"
#include "engine/BoundedAudioFileReader.h"
#include "ui/cues/CueEditorContentBase.h"

#include <cmath>
#include <limits>

namespace
{
    /** A pin 35 × 65 units: a flat top, straight sides for the upper third, then a point at the bottom. */
    std::unique_ptr<juce::Drawable> makePin (const char* fill)
    {
        const auto svg = juce::String ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"35\" height=\"65\" viewBox=\"0 0 35 65\">"
                                       "<path d=\"M0.5 0.5 H34.5 V22 C34.5 40 17.5 50 17.5 64.5 C17.5 50 0.5 40 0.5 22 Z\" fill=\"")
                         + fill + "\" stroke=\"#000000\" stroke-width=\"1\"/></svg>";
        return juce::Drawable::createFromSVG (*juce::parseXML (svg));
    }

    /** The nearest whole pixel, halves away from zero (the framework's roundToInt takes them to the
        even neighbour), held within the int's range. */
    int nearestPixel (double x)
    {
        return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), std::round (x));
    }

    AudioCuePlayer* playerWithRate (AudioCue& audioCue)
    {
        auto* player = audioCue.getPlayer();
        return player != nullptr && player->isLoaded() && player->getLengthSeconds() > 0.0 ? player : nullptr;
    }
}

//==============================================================================
/** Opens the files the view asks for, one after another, on the thumbnail cache's thread, and posts
    each reader to the view; the view takes only the answer to its latest request. */
class AudioCueThumbnail::FileOpener  : private juce::TimeSliceClient
{
public:
    FileOpener (AudioCueThumbnail& owner, juce::TimeSliceThread& t)
        : view (&owner), formats (owner.formatManager), thread (t)
    {
    }

    ~FileOpener() override
    {
        // Waits for an opening under way; its answer then finds the view gone.
        thread.removeTimeSliceClient (this);
    }

    void open (const juce::File& file, int request)
    {
        {
            const juce::ScopedLock sl (lock);
            pending = { file, request };
        }

        thread.addTimeSliceClient (this);
    }

private:
    int useTimeSlice() override
    {
        std::optional<std::pair<juce::File, int>> next;

        {
            const juce::ScopedLock sl (lock);
            std::swap (next, pending);
        }

        if (! next.has_value())
            return -1;

        auto reader = std::make_shared<std::unique_ptr<juce::AudioFormatReader>> (BoundedAudioFileReader::open (formats, next->first).reader);
        const auto hash = juce::FileInputSource (next->first).hashCode();

        juce::MessageManager::callAsync ([target = view, request = next->second, reader, hash]
        {
            if (auto* owner = target.getComponent())
                owner->readerOpened (request, std::move (*reader), hash);
        });

        return 0;
    }

    const juce::Component::SafePointer<AudioCueThumbnail> view;   // made here, on the message thread
    juce::AudioFormatManager& formats;
    juce::TimeSliceThread& thread;
    juce::CriticalSection lock;
    std::optional<std::pair<juce::File, int>> pending;
};

//==============================================================================
AudioCueThumbnail::AudioCueThumbnail (Cue* c, DataModule& dataModule)
    : cue (c)
{
    setOpaque (true);

    startMarker = std::make_unique<MarkerHead> (*this, *makePin ("#99eb3f"));
    endMarker = std::make_unique<MarkerHead> (*this, *makePin ("#ca0088"));
    playMarker = std::make_unique<MarkerHead> (*this, *makePin ("#61acec"));

    for (auto* head : { startMarker.get(), endMarker.get(), playMarker.get() })
        addAndMakeVisible (head);

    formatManager.registerBasicFormats();
    thumbnail = std::make_unique<juce::AudioThumbnail> (512, formatManager, dataModule.getAudioCore().getAudioCueEngine().getThumbnailCache());
    thumbnail->addChangeListener (this);
    opener = std::make_unique<FileOpener> (*this, dataModule.getAudioCore().getAudioCueEngine().getThumbnailCache().getTimeSliceThread());
}

AudioCueThumbnail::~AudioCueThumbnail()
{
    opener.reset();
    stopTimer();
    thumbnail->removeChangeListener (this);
}

AudioCue* AudioCueThumbnail::getAudioCue() const
{
    return dynamic_cast<AudioCue*> (cue.get());
}

//==============================================================================
void AudioCueThumbnail::reloadSource()
{
    if (cue == nullptr)
        return;

    auto* audioCue = getAudioCue();

    if (audioCue == nullptr)
    {
        stopTimer();
        return;
    }

    // The page refreshes on every edit of the cue (each step of a marker drag): a file already read is
    // not read and scanned again from the start.
    const auto& path = audioCue->getAudioFileName();

    if (path != requestedPath || (! awaitingReader && thumbnail->getTotalLength() <= 0.0))
    {
        if (path != requestedPath)
            thumbnail->clear();

        requestedPath = path;
        ++request;
        awaitingReader = path.isNotEmpty();

        if (awaitingReader)
            opener->open (juce::File::createFileWithoutCheckingPath (path), request);
    }

    startTimer (50);
    totalLength = thumbnail->getTotalLength();
}

void AudioCueThumbnail::readerOpened (int answered, std::unique_ptr<juce::AudioFormatReader> reader, juce::int64 hash)
{
    if (answered != request)
        return;

    awaitingReader = false;

    // The cache keeps the levels of a file read before: then the thumbnail takes them and reads nothing.
    if (reader != nullptr)
        thumbnail->setReader (reader.release(), hash);

    totalLength = thumbnail->getTotalLength();
    positionMarkers();
    repaint();
}

int AudioCueThumbnail::timeToX (double seconds) const
{
    return totalLength > 0.0 ? waveArea.getX() + nearestPixel (seconds * waveArea.getWidth() / totalLength) : waveArea.getX();
}

std::optional<double> AudioCueThumbnail::xToTime (int x) const
{
    const auto extent = waveArea.getX() + waveArea.getWidth();

    if (extent <= 0 || totalLength <= 0.0)
        return std::nullopt;

    return x / (double) extent * totalLength;
}

void AudioCueThumbnail::positionMarkers()
{
    auto* audioCue = getAudioCue();

    if (audioCue == nullptr)
        return;

    const auto* player = audioCue->getPlayer();
    const auto times = { std::make_pair (playMarker.get(), player != nullptr ? player->getPositionSeconds() : 0.0),
                         std::make_pair (startMarker.get(), audioCue->getInPoint()),
                         std::make_pair (endMarker.get(), audioCue->getEffectiveOutPoint()) };

    for (auto [head, seconds] : times)
        head->setBounds (timeToX (seconds) - playMarker->getWidth() / 2, 0, headHeight, headHeight + waveArea.getHeight());
}

//==============================================================================
void AudioCueThumbnail::commitInPoint (const juce::WeakReference<Cue>& target, double seconds)
{
    CueEditorContentBase::writeCue<AudioCue> (target, [seconds] (AudioCue& c)
    {
        c.setInPoint (juce::jmin (c.getEffectiveOutPoint(), juce::jmax (seconds, 0.0)));

        if (auto* player = c.getPlayer())
            player->setInPoint (c.getInPoint());
    });
}

void AudioCueThumbnail::commitOutPoint (const juce::WeakReference<Cue>& target, double seconds)
{
    CueEditorContentBase::writeCue<AudioCue> (target, [seconds] (AudioCue& c)
    {
        // Held to the file's end only: an end before the in point is the user's to set (nothing plays).
        auto out = seconds;

        if (auto* player = playerWithRate (c))
            out = juce::jmin (out, player->getLengthSeconds());

        c.setOutPoint (out);

        if (auto* player = c.getPlayer())
            player->setOutPoint (c.getOutPoint());
    });
}

void AudioCueThumbnail::seekPlayer (double seconds)
{
    if (auto* audioCue = getAudioCue())
        if (auto* player = playerWithRate (*audioCue))
            player->setPositionSeconds (juce::jmax (0.0, seconds));
}

void AudioCueThumbnail::headMoved (MarkerHead& head)
{
    // The head's centre, as the heads are placed; nothing while there is no extent to divide by.
    const auto seconds = xToTime (head.getX() + playMarker->getWidth() / 2);

    if (getAudioCue() == nullptr || ! seconds.has_value())
        return;

    if (&head == playMarker.get())
        seekPlayer (*seconds);
    else if (&head == startMarker.get())
        commitInPoint (cue, *seconds);
    else
        commitOutPoint (cue, *seconds);

    repaint();
}

void AudioCueThumbnail::mouseDown (const juce::MouseEvent& e)
{
    const auto seconds = xToTime (juce::roundToInt (e.position.x));

    if (seconds.has_value())
        seekPlayer (*seconds);
}

//==============================================================================
void AudioCueThumbnail::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff272727));
    g.setColour (juce::Colour (0xff737373));
    g.fillRect (0, 0, getWidth(), headHeight);
    g.setColour (juce::Colour (0xff808080));
    g.drawRect (getLocalBounds(), 1);

    g.setColour (juce::Colour (0xff3b3b3b));

    // A line for every whole second. With more seconds than columns, neighbouring seconds are at most one
    // column apart, so their lines fill every column up to the last second's: drawn at once, as a file
    // may last for days.
    const auto secondX = [this] (double s) { return nearestPixel (s * waveArea.getWidth() / totalLength); };

    if (totalLength > waveArea.getWidth())
        g.fillRect (0, 0, secondX (std::ceil (totalLength) - 1.0) + 1, getHeight());
    else
        for (double s = 0.0; s < totalLength; s += 1.0)
            g.fillRect (secondX (s), 0, 1, getHeight());

    auto* audioCue = getAudioCue();

    if (audioCue == nullptr)
        return;

    g.setColour (juce::Colour (0xff379bc0));
    thumbnail->drawChannels (g, waveArea, 0.0, totalLength, 1.0f);

    const auto inX = juce::jlimit (0, waveArea.getWidth(), timeToX (audioCue->getInPoint()));
    const auto outX = juce::jlimit (0, waveArea.getWidth(), timeToX (audioCue->getEffectiveOutPoint()));
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xb2));
    g.fillRect (0, 0, inX, getHeight());
    g.fillRect (outX, 0, getWidth() - outX, getHeight());
}

void AudioCueThumbnail::resized()
{
    waveArea = { 0, headHeight, getWidth(), juce::jmax (getHeight() - headHeight, 0) };
    positionMarkers();
}

void AudioCueThumbnail::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The cache reads a file's levels in the background; its length is known once it has begun.
    totalLength = thumbnail->getTotalLength();
    repaint();
}

void AudioCueThumbnail::timerCallback()
{
    positionMarkers();
}

//==============================================================================
AudioCueThumbnail::MarkerHead::MarkerHead (AudioCueThumbnail& o, const juce::Drawable& d)
    : drawing (d.createCopy()), owner (o)
{
}

void AudioCueThumbnail::MarkerHead::mouseDown (const juce::MouseEvent& e)
{
    dragger.startDraggingComponent (this, e);
}

void AudioCueThumbnail::MarkerHead::mouseDrag (const juce::MouseEvent& e)
{
    dragger.dragComponent (this, e, nullptr);
    owner.headMoved (*this);
}

void AudioCueThumbnail::MarkerHead::paint (juce::Graphics& g)
{
    if (getHeight() > 20)
    {
        const auto middle = getWidth() / 2;
        const juce::Colour lines[] = { juce::Colours::black, juce::Colour (0xffffffff), juce::Colour (0xff696969) };

        for (int i = 0; i < 3; ++i)
        {
            g.setColour (lines[i]);
            g.fillRect (middle - 1 + i, 20, 1, getHeight() - 20);
        }
    }

    drawing->drawWithin (g, { 0.0f, 0.0f, 20.0f, 20.0f }, juce::RectanglePlacement::centred, 1.0f);
}
