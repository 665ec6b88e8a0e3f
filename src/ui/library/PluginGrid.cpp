/*
 * Shows plug-in types as a grid of cells and reports the one clicked. addPlugin makes a cell,
 * gives it a colour from the look's palette and restarts a timer that walks the cells by index,
 * asking one per tick to load its picture. A cell paints that picture, or until it has one a
 * coloured box with a short name, under a format badge built from generated SVG. The grid listens
 * to its cells' mouse events and passes the description on to the selection listeners.
 */
#include "ui/library/PluginGrid.h"

#include "app/AppSupportFolder.h"
#include "processors/PluginDatabaseController.h"
#include "ui/look/DefaultTypeface.h"
#include "ui/look/TarnwickLookAndFeel.h"
#include "ui/look/ThemeColours.h"

namespace
{
    const juce::Colour defaultPlaceholder (0xffffaa62);
    const juce::String thumbnailsFolder ("Thumbnails/");
    const juce::String pictureExtension (".jpg");

    constexpr int shortTextLength = 5;
    constexpr int nameHeight = 18;
    constexpr int pictureMargin = 19;

    /** A format's badge: the id of its drawing, its text, the text's colour and where the text starts
        in the 78 x 36 box. LV2 takes the orange badge that AudioUnit has on other systems. */
    struct BadgeStyle
    {
        const char* formatName;
        const char* documentId;
        const char* text;
        const char* colour;
        const char* x;
        const char* y;
    };

    constexpr BadgeStyle badgeStyles[] =
    {
        { "VST",       "PlugFormatVST2.svg", "VST2", "#29aae1", "7.092",  "25.246" },
        { "VST3",      "PlugFormatVST3.svg", "VST3", "#99eb3f", "6.67",   "24.985" },
        { "AudioUnit", "PlugFormatAU.svg",   "AU",   "#fca525", "20.686", "24.712" },
        { "LV2",       "PlugFormatLV2.svg",  "LV2",  "#fca525", "13.5",   "24.712" },
    };

    const BadgeStyle* findBadgeStyle (const juce::String& formatName)
    {
        // The whole name must match, case included, so "VST" does not also catch "VST3".
        for (const auto& style : badgeStyles)
            if (formatName == style.formatName)
                return &style;

        return nullptr;
    }

    juce::String hex (int value)    { return juce::String::toHexString (value); }

    /** The hash as the framework computes it, for the older picture names. */
    juce::String nameHash (const juce::PluginDescription& d)   { return hex (d.descriptiveName.hashCode()); }
}

//==============================================================================
PluginGrid::PluginGrid()
{
    cellWidth = 100;
    cellHeight = 100;
    fillColumnsFirst = 0;
    setOpaque (true);
}

PluginGrid::~PluginGrid()
{
    stopTimer();

    // The cells were made with new and a component does not own its children, so they are deleted
    // here. Deleting a cell takes it out of the child list, and counting down keeps the remaining
    // indices valid.
    for (int i = getNumChildComponents(); --i >= 0;)
        delete getChildComponent (i);

    masterReference.clear();
}

void PluginGrid::addPlugin (std::unique_ptr<juce::PluginDescription> description)
{
    jassert (description != nullptr);

    auto* cell = new PluginGridCell (std::move (description));
    addAndMakeVisible (cell);

    // The placeholder colour follows the look the cell is drawn with; the program's default look
    // has the palette.
    const auto hash = cell->getShortText().hashCode();
    constexpr int paletteSize = 9;

    // The hash can be negative, and so can its remainder: -13 % 9 is -4, and adding 9 gives the
    // valid index 5. Only the short text is hashed, so under one look names with the same first
    // five letters share a colour.
    if (auto colour = TarnwickLookAndFeel::findPaletteColour (*cell, ((hash % paletteSize) + paletteSize) % paletteSize))
        cell->setColour (*colour);

    cell->addMouseListener (this, false);

    // The walk restarts at 0: cells that have a picture return at once but still use up a tick,
    // and those without one look for a file again.
    nextPictureIndex = 0;
    startTimer (pictureIntervalMs);
}

PluginGrid::PluginGridCell* PluginGrid::getCell (int index) const
{
    return dynamic_cast<PluginGridCell*> (getChildComponent (index));
}

void PluginGrid::paint (juce::Graphics& g)
{
    g.fillAll (themePanelBackground);
}

void PluginGrid::mouseUp (const juce::MouseEvent& e)
{
    // The grid's own mouse events arrive here too; the cast gives null for them, so a click
    // between cells reports nothing.
    if (auto* cell = dynamic_cast<PluginGridCell*> (e.eventComponent); cell != nullptr && cell->getParentComponent() == this)
        sendPluginSelected (cell->getDescription());
}

void PluginGrid::timerCallback()
{
    // The stop comes one tick after the last cell: with three cells, ticks one to three load and
    // the fourth ends the timer.
    if (nextPictureIndex >= getNumChildComponents())
    {
        stopTimer();
        return;
    }

    if (auto* cell = getCell (nextPictureIndex))
        cell->loadThumbnail();

    ++nextPictureIndex;
}

//==============================================================================
PluginGrid::PluginGridCell::PluginGridCell (std::unique_ptr<juce::PluginDescription> d)
    : description (std::move (d)),
      colour (defaultPlaceholder),
      badge (createBadge (description->pluginFormatName))
{
    if (badge != nullptr)
        addAndMakeVisible (*badge);

    setOpaque (true);

    shortText = description->descriptiveName;

    if (shortText.length() > shortTextLength)
        shortText = shortText.substring (0, shortTextLength);
}

PluginGrid::PluginGridCell::~PluginGridCell() = default;

std::pair<juce::String, juce::Colour> PluginGrid::PluginGridCell::getBadgeStyle (const juce::String& formatName)
{
    // The table's six-digit colours parse with an alpha of 0, which would be invisible, so the
    // alpha is set to full.
    if (auto* style = findBadgeStyle (formatName))
        return { style->text, juce::Colour::fromString (style->colour).withAlpha ((juce::uint8) 0xff) };

    return {};
}

std::unique_ptr<juce::Drawable> PluginGrid::PluginGridCell::createBadge (const juce::String& formatName)
{
    auto* style = findBadgeStyle (formatName);

    if (style == nullptr)
        return {};

    // Drawn in the program's sans-serif face: a family that is not installed would draw no text. The
    // document's id names the drawable.
    const auto svg = juce::String ("<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"") + style->documentId
                   + "\" viewBox=\"0 0 78 36\" width=\"78\" height=\"36\">"
                     "<rect x=\"0.5\" y=\"0.5\" width=\"77\" height=\"35\" rx=\"3\" fill=\"#3f4048\" stroke=\"#000\" stroke-width=\"1\"/>"
                     "<text x=\"" + style->x + "\" y=\"" + style->y + "\" font-family=\"" + getDefaultTypefaceName()
                   + "\" font-size=\"28\" fill=\"" + style->colour + "\">" + style->text + "</text></svg>";

    if (auto xml = juce::parseXML (svg))
        return juce::Drawable::createFromSVG (*xml);

    return {};
}

juce::Array<juce::File> PluginGrid::PluginGridCell::getPictureCandidates (const juce::PluginDescription& d)
{
    const auto prefix = thumbnailsFolder + d.pluginFormatName + "-" + nameHash (d);

    // For a VST3 type whose name hashes to 1a2b, with a uniqueId of 16 and a deprecatedUid of 32,
    // the names built from the prefix are VST3-1a2b.jpg, VST3-1a2b-10.jpg and VST3-1a2b-20.jpg.
    // The order counts, as loadThumbnail stops at the first file that exists.
    return { PluginDatabaseController::getThumbnailFileForPlugin (d),
             getAppSupportFile (prefix + pictureExtension),
             getAppSupportFile (thumbnailsFolder + d.createIdentifierString() + pictureExtension),
             getAppSupportFile (prefix + "-" + hex (d.uniqueId) + pictureExtension),
             getAppSupportFile (prefix + "-" + hex (d.deprecatedUid) + pictureExtension) };
}

void PluginGrid::PluginGridCell::loadThumbnail()
{
    if (picture != nullptr)
        return;

    // When none of the files exists the picture stays null, so a later call tries again and can
    // find one saved meanwhile.
    for (const auto& file : getPictureCandidates (*description))
    {
        if (file.existsAsFile())
        {
            picture = std::make_unique<juce::Image> (juce::ImageFileFormat::loadFrom (file));
            break;
        }
    }

    repaint();
}

void PluginGrid::PluginGridCell::mouseEnter (const juce::MouseEvent&)
{
    loadThumbnail();
    // loadThumbnail returns without a repaint once there is a picture, so the hover colour needs
    // this one.
    repaint();
}

void PluginGrid::PluginGridCell::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void PluginGrid::PluginGridCell::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    const auto over = isMouseOver (true);

    g.fillAll (over ? themePanelBackground.brighter() : themePanelBackground);

    const juce::Rectangle<int> pictureArea (1, 2, w - 2, h - pictureMargin);

    if (picture == nullptr)
    {
        g.setColour (over ? colour.brighter() : colour);
        g.fillRect (pictureArea);

        g.setColour (juce::Colours::black);
        g.setFont ((float) (h / 4));
        g.drawText (shortText, pictureArea, juce::Justification::centred, true);
    }
    else if (picture->isValid())    // a file that did not decode draws neither picture nor placeholder
    {
        // The smaller ratio keeps the whole picture inside: in a 100 x 100 cell the area is 98 x
        // 81, so a 200 x 100 picture is scaled by 0.49 and drawn 98 x 49, centred.
        const auto scale = juce::jmin ((float) pictureArea.getWidth() / (float) picture->getWidth(),
                                       (float) pictureArea.getHeight() / (float) picture->getHeight());
        const auto drawn = juce::Rectangle<float> ((float) picture->getWidth() * scale, (float) picture->getHeight() * scale)
                               .withCentre (pictureArea.toFloat().getCentre());

        g.drawImage (*picture, drawn);
    }

    g.setColour (juce::Colours::white);
    g.setFont (15.0f);
    g.drawText (description->descriptiveName, 1, h - nameHeight, w - 2, nameHeight - 1,
                juce::Justification::centredBottom, true);
}

void PluginGrid::PluginGridCell::resized()
{
    // A 100 x 100 cell gives a 30 x 15 box at 67, 67, over the lower right of the picture area.
    // fillDestination takes the larger scale, so the badge covers the box and may stick out along
    // one axis.
    if (badge != nullptr)
        badge->setTransformToFit ({ (float) getWidth() - 33.0f, (float) getHeight() - 33.0f, 30.0f, 15.0f },
                                  juce::RectanglePlacement::centred | juce::RectanglePlacement::fillDestination);
}
