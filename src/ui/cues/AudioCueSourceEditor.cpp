/*
 * Shows an audio cue's file, times and playback options, and turns clicks and typed times into
 * edits of the cue. The cue holds the truth: handlers change it, and a refresh copies its values
 * into the controls without notification, so no edit loops back. Typed times take the same commit
 * path as the waveform's markers. The preview button drives the cue's player directly, and goes
 * through the cue list only when the cue has no player.
 */
#include "ui/cues/AudioCueSourceEditor.h"
#include "app/DataModule.h"
#include "cues/AudioCue.h"
#include "cues/CueList.h"
#include "cues/FormatCueTime.h"
#include "engine/AudioCore.h"
#include "engine/AudioCueEngine.h"
#include "engine/AudioCuePlayer.h"
#include "engine/RegularFile.h"
#include "ui/cues/AudioCueThumbnail.h"
#include "ui/cues/TimecodeEditor.h"
#include "ui/look/IconButton.h"

namespace
{
    // The text must be well-formed XML, because the parsed result is dereferenced at once; the
    // callers pass literals.
    std::unique_ptr<juce::Drawable> drawingFromSvg (const char* svg)
    {
        return juce::Drawable::createFromSVG (*juce::parseXML (svg));
    }

    void styleTimeField (juce::Label& field)
    {
        CueEditorContentBase::styleLabel (field);
        // One click opens the editor. The last argument makes a loss of focus keep the typed text,
        // so clicking elsewhere commits the time instead of dropping it.
        field.setEditable (true, true, false);
        field.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xffe1e1e1));
    }

    juce::String secondsToText (double seconds)
    {
        // Fractions of a millisecond are cut off, not rounded: 1.2345 s becomes 1234 ms.
        return formatCueTime ((juce::int64) (seconds * 1000.0));
    }
}

AudioCueSourceEditor::AudioCueSourceEditor (Cue* c, DataModule& dm)
    : CueEditorContentBase (c, dm)
{
    addAndMakeVisible (selectFileButton);
    selectFileButton.setButtonText ("Audio File");
    selectFileButton.setTooltip ("Click to select audio file to play");
    selectFileButton.setBounds (41, 4, 107, 24);
    selectFileButton.addListener (this);

    addAndMakeVisible (filePathLabel);
    filePathLabel.setTooltip ("The path to the file to play");
    styleLabel (filePathLabel);

    playStopButton = std::make_unique<IconButton> ("Play/Stop", "Play/Stop");
    playStopButton->setName ("playStopButton");
    addAndMakeVisible (*playStopButton);
    playStopButton->setBounds (7, 3, 26, 26);
    playStopButton->addListener (this);
    // The toggled background equals the normal one, so only the image tells playing from stopped.
    playStopButton->setColour (IconButton::backgroundOnColourId, playStopButton->findColour (IconButton::backgroundColourId));

    const auto play = drawingFromSvg ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"31\" height=\"35\" viewBox=\"0 0 31 35\">"
                                      "<path d=\"M0 0 L31 17.5 L0 35 Z\" fill=\"#99eb3f\"/></svg>");
    const auto pause = drawingFromSvg ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"31\" height=\"40\" viewBox=\"0 0 31 40\">"
                                       "<rect x=\"0\" y=\"0\" width=\"11\" height=\"40\" rx=\"4\" fill=\"rgb(255,10,123)\"/>"
                                       "<rect x=\"20\" y=\"0\" width=\"11\" height=\"40\" rx=\"4\" fill=\"rgb(255,10,123)\"/></svg>");
    playStopButton->setImages (play.get(), pause.get(), pause.get());

    thumbnail = std::make_unique<AudioCueThumbnail> (c, dm);
    thumbnail->setName ("audioCueThumbnail");
    addAndMakeVisible (*thumbnail);

    for (auto [label, bounds] : { std::make_pair (&startCaption, juce::Rectangle<int> (0, 32, 48, 24)),
                                  std::make_pair (&endCaption, juce::Rectangle<int> (120, 32, 40, 24)) })
    {
        addAndMakeVisible (*label);
        styleLabel (*label);
        label->setBounds (bounds);
    }

    for (auto [field, bounds] : { std::make_pair (&inTimeField, juce::Rectangle<int> (40, 32, 80, 24)),
                                  std::make_pair (&outTimeField, juce::Rectangle<int> (152, 32, 80, 24)) })
    {
        addAndMakeVisible (*field);
        styleTimeField (*field);
        field->setBounds (bounds);
        field->addListener (this);
    }

    loopButton.setName ("btnLoop");
    stopOthersButton.setName ("btnStopOther");
    stopOthersButton.setTooltip ("Stop all other sounds playing before starting this.");

    for (auto* toggle : { &loopButton, &stopOthersButton })
    {
        addAndMakeVisible (*toggle);
        toggle->addListener (this);
    }

    setTestIdsFromNames (*this);
    // This runs resized, which dereferences the thumbnail, so it must come after the thumbnail is
    // made.
    setSize (600, 400);
    refreshFromCue();
}

AudioCueSourceEditor::~AudioCueSourceEditor() = default;

void AudioCueSourceEditor::resized()
{
    filePathLabel.setBounds (161, 4, getWidth() - 214, 24);
    thumbnail->setBounds (4, 59, getWidth() - 8, getHeight() - 59);
    loopButton.setBounds (getWidth() - 193, 32, 62, 24);
    stopOthersButton.setBounds (getWidth() - 131, 32, 123, 24);
}

//==============================================================================
void AudioCueSourceEditor::refreshFromCue()
{
    if (auto* audioCue = dynamic_cast<AudioCue*> (cue.get()))
    {
        // The File constructor asserts in debug builds on a path that is not absolute; this way a
        // stored name of that kind simply goes through the existence test below.
        const juce::File file (juce::File::createFileWithoutCheckingPath (audioCue->getAudioFileName()));

        if (audioCue->getAudioFileName().isNotEmpty() && RegularFile::exists (file))
        {
            filePathLabel.setText (audioCue->getAudioFileName(), juce::dontSendNotification);
            auto* player = audioCue->getPlayer();

            // A player that names another cue no longer serves this one and counts as none. The
            // test keeps a refresh from swapping out a player that is still this cue's, perhaps in
            // the middle of playing.
            if (player == nullptr || player->getCue() != audioCue)
                audioCue->setPlayer (dataModule.getAudioCore().getAudioCueEngine().getFreePlayer());
        }
        else
        {
            filePathLabel.setText ("No Audio File Selected", juce::dontSendNotification);
        }

        // Read again because the block above may just have set a player. A paused player shows as
        // not playing, so the button then offers to resume.
        const auto* player = audioCue->getPlayer();
        playStopButton->setToggleState (player != nullptr && player->isActive() && ! player->isPaused(), juce::dontSendNotification);
        outTimeField.setText (secondsToText (audioCue->getEffectiveOutPoint()), juce::dontSendNotification);
        inTimeField.setText (secondsToText (audioCue->getInPoint()), juce::dontSendNotification);
        loopButton.setToggleState (audioCue->isLooping(), juce::dontSendNotification);
        stopOthersButton.setToggleState (audioCue->stopsOthers(), juce::dontSendNotification);
    }

    // Runs for a missing or different cue as well; the thumbnail checks for that itself. With an
    // unchanged path it does not read a loaded file again, so frequent refreshes stay cheap.
    thumbnail->reloadSource();
}

void AudioCueSourceEditor::labelTextChanged (juce::Label* label)
{
    // The commit functions take seconds: 1500 ms becomes 1.5. They also apply the limits: an in
    // time of 12 s on a cue that ends at 10 s is stored as 10, while a negative one becomes 0.
    const auto seconds = (double) TimecodeEditor::textToMilliseconds (label->getText()) / 1000.0;

    if (label == &inTimeField)
        AudioCueThumbnail::commitInPoint (cue, seconds);
    else if (label == &outTimeField)
        AudioCueThumbnail::commitOutPoint (cue, seconds);

    // A text that was held to a limit, or a cue that is gone, shows what the cue keeps.
    refreshFromCue();
}

//==============================================================================
void AudioCueSourceEditor::buttonClicked (juce::Button* button)
{
    // Leaves early when the cue is gone. playOrPause relies on this check, as it uses its own cast
    // without testing it.
    if (dynamic_cast<AudioCue*> (cue.get()) == nullptr)
        return;

    if (button == &selectFileButton)
    {
        chooseFile();
    }
    else if (button == &loopButton)
    {
        writeCue<AudioCue> (cue, [] (AudioCue& c)
        {
            // Flips the cue's own value rather than copying the button's state. The player is told
            // separately, so that a preview already running follows the change.
            c.setLooping (! c.isLooping());

            if (auto* player = c.getPlayer())
                player->setLooping (c.isLooping());
        });
    }
    else if (button == &stopOthersButton)
    {
        // Unlike looping, this is stored in the cue alone; the player is not told.
        writeCue<AudioCue> (cue, [] (AudioCue& c) { c.setStopOthers (! c.stopsOthers()); });
    }
    else if (button == playStopButton.get())
    {
        playOrPause();
    }
}

void AudioCueSourceEditor::chooseFile()
{
    // Kept in a member because launchAsync returns at once and the chooser must outlive this call.
    chooser = std::make_unique<juce::FileChooser> ("Please Select Audio File", juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                                                   "*.wav; *.aif; *.aiff; *.mp3; *.flac");

    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [&dm = dataModule, target = cue] (const juce::FileChooser& fc)
    {
        // Cancelling yields an empty File, which leaves the cue as it is. The callback captures
        // the data module and a weak reference to the cue, not the page.
        const auto file = fc.getResult();

        // The cue may have gone while the chooser was open; choosing a file is an edit of the project.
        if (file != juce::File())
            writeCue<AudioCue> (target, [&] (AudioCue& c) { c.setAudioFile (dm, file.getFullPathName()); });
    });
}

void AudioCueSourceEditor::playOrPause()
{
    auto* audioCue = dynamic_cast<AudioCue*> (cue.get());
    auto* player = audioCue->getPlayer();

    // Without a player there is nothing to start here, so the cue list fires the cue; a cue whose
    // top group is not a CueList does nothing.
    if (player == nullptr)
    {
        if (auto* list = dynamic_cast<CueList*> (audioCue->getTopGroup()))
            list->fireCue (audioCue, false);
    }
    else if (player->isActive() && ! player->isPaused())
    {
        player->pause();
    }
    else
    {
        // Reached by a paused player as well as an idle one. Loading must come before start and is
        // skipped when the player is already loaded.
        if (! player->isLoaded())
            player->loadCue();

        player->start();
    }
}
