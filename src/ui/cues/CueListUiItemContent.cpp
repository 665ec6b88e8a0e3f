/*
 * Draws a cue's row and places the time buttons on it. The constructor picks the icons and buttons
 * that suit the cue, resized() splits the row into columns, and paint() reads the cue afresh and
 * draws into those columns. An audio cue is also listened to, so that a problem with its file can
 * take the place of the painted name. A click on a time button opens an editor for the matching
 * time.
 */
#include "ui/cues/CueListUiItemContent.h"
#include "cues/AudioCue.h"
#include "cues/CueList.h"
#include "cues/CueMidiTrigger.h"
#include "cues/CueOscTrigger.h"
#include "cues/CueTCTrigger.h"
#include "cues/FormatCueTime.h"
#include "ui/cues/CueIcons.h"
#include "ui/cues/DropDownTimeEditor.h"
#include "ui/shell/WindowBoundCallOut.h"

namespace
{
    const juce::Colour nextColour (163, 231, 87), runningColour (113, 203, 236), currentColour (28, 173, 225), idleColour (55, 55, 55);
    const juce::Colour barColour (0xff323232), problemColour (0xffff5c4d), problemBackground (0xff1e1e1e);
    const juce::Colour greyText = juce::Colours::white.darker (0.95f);

    juce::Colour stateColour (const Cue& cue)
    {
        // The order decides when several states hold at once: a running cue that is also next
        // shows the colour for next.
        if (cue.isNextCue())    return nextColour;
        if (cue.isRunning())    return runningColour;
        if (cue.isCurrentCue()) return currentColour;
        return idleColour;
    }

    // Leaves 4 pixels free on each side: an area 100 wide gives a bar of 92, and a fraction of
    // 0.25 fills 23 of them. The width is held at 0 for areas narrower than 8. White stays set as
    // the colour for the time drawn over the bar.
    void drawCountDownBar (juce::Graphics& g, juce::Rectangle<int> area, double fraction)
    {
        const auto bar = area.withTrimmedLeft (4).withWidth (juce::jmax (0, area.getWidth() - 8));
        g.setColour (barColour);
        g.drawRect (bar, 1);
        g.fillRect (bar.withWidth (juce::roundToInt (fraction * bar.getWidth())));
        g.setColour (juce::Colours::white);
    }

    void drawTime (juce::Graphics& g, juce::Rectangle<int> area, juce::int64 milliseconds)
    {
        g.drawFittedText (formatCueTime (milliseconds), area, juce::Justification::centred, 2);
    }

    /** A wait column: counting down while the wait runs, grey when there is none. */
    void drawWait (juce::Graphics& g, juce::Rectangle<int> area, juce::int64 total, double elapsed)
    {
        auto shown = total;

        // Holds only in the midst of a wait. With a total of 4000 and 1000 elapsed, a quarter of
        // the bar is filled and 3000 is shown; before the start and after the end the full total
        // stands without a bar.
        if (total > 0 && elapsed > 0 && elapsed < (double) total)
        {
            const auto fraction = elapsed / (double) total;
            drawCountDownBar (g, area, fraction);
            shown = (juce::int64) ((double) total - (double) total * fraction);
        }

        if (total == 0)
            g.setColour (greyText);

        drawTime (g, area, shown);
        g.setColour (juce::Colours::white);
    }
}

CueListUiItem::CueListUiItemContent::CueListUiItemContent (CueListUiItem& owner)
    : item (&owner),
      closedArrow (CueIcons::createArrow (false)),
      openArrow (CueIcons::createArrow (true)),
      midiTriggerIcon (CueIcons::createMidiTriggerIcon()),
      oscTriggerIcon (CueIcons::createOscTriggerIcon()),
      timecodeTriggerIcon (CueIcons::createTimecodeTriggerIcon())
{
    setInterceptsMouseClicks (false, true);

    auto* cue = owner.getCue();

    // Without a cue the type icon and all buttons stay null, which is why the layout and painting
    // test for them.
    if (cue == nullptr)
        return;

    typeIcon = CueIcons::createTypeIcon (cue->getTypeId());

    if (dynamic_cast<AudioCue*> (cue) != nullptr)
    {
        // Only audio cues need a listener here, for the label. For other changes the row item
        // repaints this component itself.
        audioCue = cue;
        cue->addChangeListener (this);
        fileProblem.setInterceptsMouseClicks (false, false);
        // On a box of its own, so that it reads on a row of any state.
        fileProblem.setColour (juce::Label::textColourId, problemColour);
        fileProblem.setColour (juce::Label::backgroundColourId, problemBackground);
        fileProblem.setMinimumHorizontalScale (0.5f);
        // Added hidden; showFileProblem() alone decides whether the label is seen.
        addChildComponent (fileProblem);
        showFileProblem();
    }

    // Buttons are chosen once, when the row's component is made. A cue whose duration cannot be
    // edited gets no fade button, and a group gets no wait buttons.
    if (cue->canEditDuration())
        fadeButton = makeButton ("fadeButton", "Change Fade Time", *CueIcons::createFadeIcon());

    if (! cue->isGroup())
    {
        const auto waitIcon = CueIcons::createWaitIcon();
        preWaitButton = makeButton ("preWaitButton", "Change Pre Wait Time \nThis time is added before the action is executed", *waitIcon);
        postWaitButton = makeButton ("postWaitButton", "Change Post Wait Time\nThis time will be added before starting the next action in the same group", *waitIcon);
    }
}

CueListUiItem::CueListUiItemContent::~CueListUiItemContent()
{
    // The reference is null when the cue was no audio cue or has been deleted, and then there is
    // nothing to leave.
    if (auto* cue = audioCue.get())
        cue->removeChangeListener (this);
}

void CueListUiItem::CueListUiItemContent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    showFileProblem();
}

void CueListUiItem::CueListUiItemContent::showFileProblem()
{
    // The reference is kept as a plain cue, so it is cast back to reach the file's problem. For
    // rows of other cues this ends the call.
    auto* cue = dynamic_cast<AudioCue*> (audioCue.get());

    if (cue == nullptr)
        return;

    const auto& problem = cue->getFileProblem();

    // Named after the cue's number, so that each row's reason can be found.
    fileProblem.getProperties().set ("test-id", "cueFileProblem-" + cue->getCueNumber());
    const auto name = cue->getDisplayName();
    fileProblem.setText (name.isEmpty() ? problem : name + "\n" + problem, juce::dontSendNotification);
    // The visible flag is also what paint() asks before it draws the name, so the name is never
    // shown twice. The repaint below brings the painted name back once the problem has gone.
    fileProblem.setVisible (problem.isNotEmpty());
    repaint();
}

// The caller keeps the button in a member, and buttonClicked() later tells the buttons apart by
// comparing those pointers.
std::unique_ptr<IconButton> CueListUiItem::CueListUiItemContent::makeButton (const juce::String& name, const juce::String& tooltip,
                                                                            const juce::Drawable& image)
{
    auto button = std::make_unique<IconButton> (name, tooltip);
    button->getProperties().set ("test-id", name);
    button->setImages (&image, &image, nullptr);
    button->addListener (this);
    addAndMakeVisible (*button);
    return button;
}

void CueListUiItem::CueListUiItemContent::resized()
{
    // For an action row of 800 by 30, b is 21, g is 1 and the name is 280 wide, starting at 52.
    // The times begin at t = 332 and share the rest in three columns of m = 156.
    const auto w = getWidth(), h = getHeight();
    auto* cue = item != nullptr ? item->getCue() : nullptr;
    const auto isGroup = cue != nullptr && cue->isGroup();

    const auto b = juce::roundToInt (0.7f * (float) h);
    // Only a group shows its number, so a group row 63 high keeps 107 pixels for it. Other rows
    // keep 1 pixel, which still serves as the anchor for the type icon.
    const auto g = isGroup ? juce::roundToInt (1.7f * (float) h) : 1;
    const auto nameWidth = juce::roundToInt (0.35f * (float) w);

    numberArea = { b, 2, g, h - 4 };
    nameArea = { b + g + h, 2, nameWidth, h - 4 };

    const auto t = b + g + h + nameWidth;
    const auto m = (w - t) / 3;

    // Each column starts with a square button of side b, and the time gets what remains: in the
    // example the button stands at 332 and the time runs from 353 for 135 pixels.
    preWaitArea = { t + b, 2, m - b, h - 4 };
    fadeArea = { t + m + b, 2, m - b, h - 4 };
    postWaitArea = { t + 2 * m + b, 2, m - b, h - 4 };

    const auto y = (h - b) / 2;

    fileProblem.setBounds (nameArea);
    fileProblem.setFont (juce::Font (0.4f * (float) h));

    if (fadeButton != nullptr)      fadeButton->setBounds (t + m, y, b, b);
    if (preWaitButton != nullptr)   preWaitButton->setBounds (t, y, b, b);
    if (postWaitButton != nullptr)  postWaitButton->setBounds (t + 2 * m, y, b, b);
}

void CueListUiItem::CueListUiItemContent::paint (juce::Graphics& g)
{
    auto* owner = item.get();
    auto* cue = owner != nullptr ? owner->getCue() : nullptr;

    if (cue == nullptr)
        return;

    const auto w = getWidth(), h = getHeight();
    const auto hf = (float) h;
    const auto state = stateColour (*cue);

    if (cue->isGroup())
        g.setGradientFill (juce::ColourGradient::vertical (state.brighter (0.16f), 0.0f, state.brighter (0.1f), (float) (h / 5)));
    else
        g.setColour (state.darker (0.1f));

    g.fillRect (getLocalBounds());

    if (owner->isSelected())
    {
        // White at a fifth of full opacity, so the state colour still shows through on a selected
        // row.
        g.setColour (juce::Colour (0x33ffffff));
        g.fillRect (getLocalBounds());
    }

    auto* list = cue->findList();

    // The mark is left out while the list is in show mode. A group that belongs to no list still
    // gets one.
    if (cue->isGroup() && (list == nullptr || ! list->isShowMode()))
        (owner->isOpen() ? openArrow : closedArrow)->drawWithin (g, { hf / 8, hf / 4, hf / 2, hf / 2 }, juce::RectanglePlacement::centred, 1.0f);

    const auto iconSide = 0.6f * hf;
    // Each trigger has a fixed place counted from the right edge, so an inactive one leaves a gap
    // and the others do not shift. At 800 by 30 the icons are 18 wide and stand at 772, 747 and
    // 720.
    const struct { bool active; juce::Drawable& icon; float x; } triggers[] =
    {
        { cue->getMidiTrigger().isActive(),      *midiTriggerIcon,     (float) w - iconSide - 10.0f },
        { cue->getOscTrigger().isActive(),       *oscTriggerIcon,      (float) w - 1.6f * hf - 5.0f },
        { cue->getTimecodeTrigger().isActive(),  *timecodeTriggerIcon, (float) w - 2.6f * hf - 2.0f },
    };

    for (const auto& trigger : triggers)
        if (trigger.active)
            trigger.icon.drawWithin (g, { trigger.x, hf / 4, iconSide, iconSide }, juce::RectanglePlacement::centred, 1.0f);

    g.setColour (juce::Colours::black);
    g.drawRect (getLocalBounds(), 1);

    // The three state colours are bright and need black text; the dark idle colour needs white.
    const auto highlighted = cue->isRunning() || cue->isCurrentCue() || cue->isNextCue();
    g.setColour (highlighted ? juce::Colours::black : juce::Colours::white);
    g.setFont (g.getCurrentFont().withHeight (0.7f * hf));

    if (cue->isGroup())
    {
        g.drawFittedText (cue->getCueNumber(), numberArea, juce::Justification::centred, 1);
        g.drawFittedText (cue->getDisplayName(), { numberArea.getRight() + 3, 2, nameArea.getWidth(), h - 4 },
                          juce::Justification::centredLeft, 2);
        // Groups end here, since the columns to the right are for the times of single actions.
        return;
    }

    if (typeIcon != nullptr)
        typeIcon->drawWithin (g, { (float) numberArea.getRight() + 2.0f, 2.0f, 0.8f * hf, hf - 4.0f }, juce::RectanglePlacement::centred, 1.0f);

    if (! fileProblem.isVisible())
        g.drawFittedText (cue->getDisplayName(), nameArea, juce::Justification::centredLeft, 2);

    paintTimes (g, *cue);
}

void CueListUiItem::CueListUiItemContent::paintTimes (juce::Graphics& g, Cue& cue)
{
    if (cue.hasDuration())
    {
        const auto duration = cue.getDuration();
        const auto progress = (double) cue.getProgress();
        auto shown = duration;

        if (duration == 0)
            g.setColour (greyText);

        // Strictly between 0 and 1 the cue is under way: a duration of 8000 at progress 0.25 shows
        // 6000 over a bar filled by a quarter. At either end the full duration is shown without a
        // bar.
        if (progress > 0 && progress < 1)
        {
            drawCountDownBar (g, fadeArea, progress);
            shown = (juce::int64) ((double) duration - progress * (double) duration);
        }

        drawTime (g, fadeArea, shown);
        g.setColour (juce::Colours::white);
    }

    drawWait (g, preWaitArea, cue.getPreWait(), cue.getPreWaitElapsed());
    drawWait (g, postWaitArea, cue.getPostWait(), cue.getPostWaitElapsed());
}

void CueListUiItem::CueListUiItemContent::buttonClicked (juce::Button* button)
{
    auto* cue = item != nullptr ? item->getCue() : nullptr;

    if (cue == nullptr)
        return;

    DropDownTimeEditor::TimeField field;

    // A button this cue does not have is a null pointer and cannot match the one clicked. Anything
    // unknown returns before the field is read.
    if (button == fadeButton.get())           field = DropDownTimeEditor::fadeTime;
    else if (button == preWaitButton.get())   field = DropDownTimeEditor::preWait;
    else if (button == postWaitButton.get())  field = DropDownTimeEditor::postWait;
    else                                      return;

    // The box owns the editor; the editor writes the time into the cue, which the row shows when
    // it next paints.
    auto editor = std::make_unique<DropDownTimeEditor> (cue, field);
    editor->setSize (100, 50);
    WindowBoundCallOut::launch (std::move (editor), *button);
}
