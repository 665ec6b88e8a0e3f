#pragma once

#include "ui/library/PluginListSelectionSender.h"
#include "ui/shell/GridLayout.h"

/**
    Plug-in types as cells in rows: each cell shows the type's thumbnail picture, or a coloured
    placeholder with the first letters of its name, the name along the bottom and a format badge.
    Releasing any mouse button on a cell reports its type to the selection listeners.

    Pictures are read from the per-user "Thumbnails/" folder lazily, one cell per 50 ms tick (and at
    once for a cell under the mouse), so that a long list opens without a stall. The grid sends no
    change messages; its broadcaster base only lets owners register. Message thread only.
*/
class PluginGrid  : public GridLayout,
                    public juce::ChangeBroadcaster,
                    private juce::Timer,
                    public PluginListSelectionSender
{
public:
    class PluginGridCell;

    PluginGrid();
    ~PluginGrid() override;

    /** Appends a cell for the type and restarts the picture loading at the first cell. */
    void addPlugin (std::unique_ptr<juce::PluginDescription> description);

    /** The cell at the index, or null. */
    PluginGridCell* getCell (int index) const;

    static constexpr int pictureIntervalMs = 50;

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void timerCallback() override;

    int nextPictureIndex = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginGrid)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginGrid)
};

//==============================================================================
/** One type of a PluginGrid. */
class PluginGrid::PluginGridCell  : public juce::Component
{
public:
    explicit PluginGridCell (std::unique_ptr<juce::PluginDescription> description);
    ~PluginGridCell() override;

    const juce::PluginDescription& getDescription() const noexcept   { return *description; }
    const juce::String& getShortText() const noexcept                { return shortText; }
    juce::Colour getColour() const noexcept                          { return colour; }
    void setColour (juce::Colour newColour)                          { colour = newColour; }

    /** The format badge, a child of the cell, or null for a format without one. */
    juce::Drawable* getBadge() const noexcept                        { return badge.get(); }

    /** Reads the picture once: the type's thumbnail file, else the first of the older names that
        exists. A file that does not decode is kept as an invalid picture and not read again. */
    void loadThumbnail();

    /** Null until a picture file was read; may be invalid when the file did not decode. */
    const juce::Image* getPicture() const noexcept                   { return picture.get(); }

    /** The picture files tried, the current name first, then the four older ones. */
    static juce::Array<juce::File> getPictureCandidates (const juce::PluginDescription&);

    /** The badge of a format: the text and its colour; empty text for a format without one. */
    static std::pair<juce::String, juce::Colour> getBadgeStyle (const juce::String& formatName);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    static std::unique_ptr<juce::Drawable> createBadge (const juce::String& formatName);

    std::unique_ptr<juce::PluginDescription> description;
    juce::String shortText;
    juce::Colour colour;
    std::unique_ptr<juce::Drawable> badge;
    std::unique_ptr<juce::Image> picture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginGridCell)
};
