/*
 * Builds one row per bus of a hosted plug-in and refreshes the rows from the plug-in's own state
 * after an edit. A layout picked in a row's menu goes through applyLayout and setLayouts to the
 * plug-in and its container, and the row's change message then leads to updateBusComponents, where
 * the add and remove buttons end too. Rows hold a bare pointer to the container, which stays valid
 * because the window shares its ownership and destroys its rows first. Processing is suspended
 * before the first row is built.
 */
#include "ui/plugins/IOConfigurationWindow.h"
#include "engine/AudioCore.h"
#include "engine/Router.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorManager.h"
#include "ui/plugins/AudioRoutingImages.h"
#include "ui/shell/AppBarImages.h"

namespace
{
    constexpr int rowHeight = 90;
    constexpr int maximumChannels = 63;
    const juce::Colour background (0xff3b3b3b);

    void setTestId (juce::Component& c)
    {
        c.getProperties().set ("test-id", c.getName());
    }
}

//==============================================================================
IOConfigurationWindow::BusConfigComp::BusConfigComp()
{
    nameLabel.setFont (nameLabel.getFont().boldened());
    channelsLabel.setFont (channelsLabel.getFont().withHeight (channelsLabel.getFont().getHeight() * 0.9f));
    setTestId (channelCombo);

    addAndMakeVisible (nameLabel);
    addAndMakeVisible (channelsLabel);
    addAndMakeVisible (channelCombo);
}

IOConfigurationWindow::BusConfigComp::~BusConfigComp() = default;

// Runs again on every refresh, so a row may be pointed at a different bus than before. If there is
// no such bus, the previous name and menu stay.
void IOConfigurationWindow::BusConfigComp::setBus (PluginContainer& newContainer, int newBusIndex, bool newIsInput)
{
    container = &newContainer;
    busIndex = newBusIndex;
    isInput = newIsInput;

    auto* bus = getReleasedPluginBus();

    if (bus == nullptr)
        return;

    nameLabel.setText (bus->getName(), juce::dontSendNotification);
    // Empties the root menu as well, so the items added below don't pile up over refreshes.
    channelCombo.clear (juce::dontSendNotification);

    const auto current = bus->getCurrentLayout();
    juce::PopupMenu ambisonic, discrete;
    auto& root = *channelCombo.getRootMenu();
    // If the third candidate is unsupported, the fourth still gets id 4. A currentId left at 0
    // selects nothing.
    int itemId = 0, currentId = 0;

    // Every candidate takes an id, supported or not, so that a layout keeps its id across refreshes.
    for (int numChannels = 1; numChannels <= maximumChannels; ++numChannels)
    {
        for (const auto& set : juce::AudioChannelSet::channelSetsWithNumberOfChannels (numChannels))
        {
            ++itemId;

            if (set == current)
                currentId = itemId;

            if (! bus->isLayoutSupported (set))
                continue;

            juce::PopupMenu::Item item (set.getDescription());
            item.itemID = itemId;
            // The action runs after the menu has closed, and a refresh may have deleted this row
            // by then, hence the weak reference and the layout captured by value.
            item.action = [safeThis = juce::WeakReference<BusConfigComp> (this), set]
            {
                if (safeThis != nullptr)
                    safeThis->applyLayout (set);
            };

            // The submenu is chosen by the wording of JUCE's layout descriptions, so it depends on
            // these words appearing there.
            if (item.text.contains ("Ambisonics"))
                ambisonic.addItem (std::move (item));
            else if (item.text.contains ("Discrete"))
                discrete.addItem (std::move (item));
            else
                root.addItem (std::move (item));
        }
    }

    if (ambisonic.getNumItems() > 0)
        root.addSubMenu ("Ambisonic", ambisonic);

    if (discrete.getNumItems() > 0)
        root.addSubMenu ("Discreet channels", discrete);

    // Selecting an id in code doesn't run the item's action, so a refresh never applies a layout
    // again.
    channelCombo.setSelectedId (currentId, juce::sendNotificationAsync);
}

void IOConfigurationWindow::BusConfigComp::applyLayout (const juce::AudioChannelSet& set)
{
    // The null check comes first because setLayouts uses the container unchecked.
    if (container != nullptr && setLayouts (set))
    {
        container->numChannelsChanged();
        container->getDataModule().getAudioCore().getRouter().removeInvalidConnections();
    }

    // Delivered asynchronously, so the window's refresh, which may delete this row, runs after
    // this method has returned. After a refusal the refresh sets the choice back to the layout in
    // force.
    sendChangeMessage();
}

bool IOConfigurationWindow::BusConfigComp::setLayouts (const juce::AudioChannelSet& set)
{
    auto* pluginBus = getReleasedPluginBus();
    auto* ownBus = container->getBus (isInput, busIndex);

    if (pluginBus == nullptr || ownBus == nullptr)
        return false;

    // Not null here, since getReleasedPluginBus found a bus on it.
    auto* hosted = container->getHostedInstance();

    // The plug-in is asked first and the container takes the whole layout the plug-in then has (a
    // plug-in may change other buses with this one); should that fail, the plug-in is put back, so
    // the two never differ in their channels.
    const auto previous = hosted->getBusesLayout();

    if (! pluginBus->setCurrentLayout (set))
        return false;

    if (container->takeLayoutOfInstance())
        return true;

    // Restores all buses, not just this one: if choosing mono for an output also turned the input
    // from stereo to mono, both return to stereo.
    hosted->setBusesLayout (previous);
    return false;
}

juce::AudioProcessor::Bus* IOConfigurationWindow::BusConfigComp::getReleasedPluginBus()
{
    auto* hosted = container->getHostedInstance();

    if (hosted == nullptr)
        return nullptr;

    // The window keeps the plug-in suspended, but a device change may have prepared it again meanwhile,
    // and a prepared plug-in is not asked: its format's host (VST3) then takes any layout itself, which
    // the plug-in refuses when it is prepared again. Released, the plug-in answers for itself.
    hosted->releaseResources();
    // An index past the last bus gives null, which both callers check.
    return hosted->getBus (isInput, busIndex);
}

void IOConfigurationWindow::BusConfigComp::paint (juce::Graphics& g)
{
    g.fillAll (background.darker (0.4f));
}

void IOConfigurationWindow::BusConfigComp::resized()
{
    using Item = juce::FlexItem;

    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::column;
    box.items.add (Item (nameLabel).withMinWidth (14).withMinHeight (14).withMargin (4));
    box.items.add (Item (channelsLabel).withMinWidth (14).withMinHeight (14).withMargin ({ 8, 4, 4, 4 }));
    box.items.add (Item (channelCombo).withMinWidth (14).withMinHeight (18).withMargin ({ 4, 4, 4, 6 }));
    // The three items need 22 + 26 + 26 = 74 pixels with their margins, so a change to rowHeight
    // has to leave at least that much for a row.
    box.performLayout (getLocalBounds());
}

//==============================================================================
IOConfigurationWindow::IOConfigurationWindow (std::shared_ptr<PluginContainer> plugin)
    : dataModule (&plugin->getDataModule()),
      container (std::move (plugin))
{
    jassert (container != nullptr);
    // Must come before updateBusComponents below, because filling the rows releases the plug-in's
    // resources.
    container->setProcessingSuspended (true);

    for (auto* viewport : { &inputViewport, &outputViewport })
    {
        // A provisional size: the first updateBusComponents reads the viewport widths before
        // resized has set the real ones.
        viewport->setSize (100, 100);
        addAndMakeVisible (viewport);
    }

    // Passing false keeps the viewport from deleting the column, which is a member of this window.
    inputViewport.setViewedComponent (&inputColumn, false);
    outputViewport.setViewedComponent (&outputColumn, false);

    inputsLabel.setFont (inputsLabel.getFont().withHeight (16.0f).boldened());
    outputsLabel.setFont (outputsLabel.getFont().withHeight (16.0f).boldened());
    title.setFont (title.getFont().withHeight (18.0f).boldened());

    for (auto* label : { &inputsLabel, &outputsLabel, &title })
    {
        setTestId (*label);
        addAndMakeVisible (label);
    }

    setUpButton (addInputBus, inputColumn, true);
    setUpButton (removeInputBus, inputColumn, false);
    setUpButton (addOutputBus, outputColumn, true);
    setUpButton (removeOutputBus, outputColumn, false);

    setTestId (infoLabel);
    addAndMakeVisible (infoLabel);

    dataModule->getProcessorManager().addListener (this);
    updateBusComponents();
}

IOConfigurationWindow::~IOConfigurationWindow()
{
    // After a removal the listener is already unregistered and the plug-in stays suspended.
    if (! pluginRemoved)
    {
        dataModule->getProcessorManager().removeListener (this);
        container->setProcessingSuspended (false);
    }

    inputViewport.setViewedComponent (nullptr, false);
    outputViewport.setViewedComponent (nullptr, false);
}

void IOConfigurationWindow::setUpButton (IconButton& button, juce::Component& column, bool isAdd)
{
    button.setButtonText ({});
    button.setImages ((isAdd ? AppBarImages::create ("Plus") : AudioRoutingImages::create ("Trash")).get(), nullptr, nullptr);
    button.addListener (this);
    setTestId (button);
    column.addAndMakeVisible (button);
}

//==============================================================================
void IOConfigurationWindow::updateBusComponents()
{
    for (auto isInput : { true, false })
    {
        getAddButton (isInput).setEnabled (container->canAddBus (isInput));
        getRemoveButton (isInput).setEnabled (container->canRemoveBus (isInput));
    }

    updateRows (inputRows, inputColumn, true);
    updateRows (outputRows, outputColumn, false);

    // The extra 100 pixels hold the add and remove buttons below the rows, so two buses give 280.
    // The width is provisional, as layOutColumn sets it anew.
    inputColumn.setSize ((int) (0.9 * inputViewport.getWidth()), inputRows.size() * rowHeight + 100);
    outputColumn.setSize ((int) (0.9 * outputViewport.getWidth()), outputRows.size() * rowHeight + 100);

    const auto busesHeight = rowHeight * juce::jmax (inputRows.size(), outputRows.size());
    // Three buses on the fuller side give 180 + 270 = 450 pixels. Six would need 720, so the
    // height stops at 650 and the columns scroll.
    setSize (450, busesHeight >= 469 ? 650 : 180 + busesHeight);
    // setSize lays out just when the size changes, yet a bus added on the shorter side creates a
    // row without changing the height.
    resized();
}

void IOConfigurationWindow::updateRows (juce::OwnedArray<BusConfigComp>& rows, juce::Component& column, bool isInput)
{
    const auto numBuses = container->getBusCount (isInput);

    while (rows.size() < numBuses)
    {
        auto* row = rows.add (new BusConfigComp());
        // The row's message arrives in changeListenerCallback, which refreshes both sides.
        row->addChangeListener (this);
        column.addAndMakeVisible (row);
    }

    // Which row goes doesn't matter, since the loop below assigns every remaining row its bus
    // anew. Deleting a row also takes it out of the column.
    while (rows.size() > numBuses)
        rows.remove (0);

    for (int i = 0; i < rows.size(); ++i)
        rows.getUnchecked (i)->setBus (*container, i, isInput);
}

void IOConfigurationWindow::paint (juce::Graphics& g)
{
    g.fillAll (background);
}

void IOConfigurationWindow::resized()
{
    const auto w = getWidth(), h = getHeight(), c = w / 2;

    title.setBounds (0, 5, w - 20, 18);
    inputsLabel.setBounds (0, title.getBottom(), c, 14);
    outputsLabel.setBounds (c, title.getBottom(), c, 14);
    inputViewport.setBounds (0, inputsLabel.getBottom() + 10, c, h - 20);
    outputViewport.setBounds (c, inputsLabel.getBottom() + 10, c, h - 20);

    layOutColumn (inputColumn, inputViewport, inputRows, addInputBus, removeInputBus);
    layOutColumn (outputColumn, outputViewport, outputRows, addOutputBus, removeOutputBus);

    infoLabel.setBounds (0, h - 32, w, 17);
}

void IOConfigurationWindow::layOutColumn (juce::Component& column, juce::Viewport& viewport,
                                          const juce::OwnedArray<BusConfigComp>& rows,
                                          juce::Button& add, juce::Button& remove)
{
    // Keeps the height set by updateBusComponents. In a window 450 wide the viewport gets 225, the
    // column 215 and its contents 195.
    column.setSize (viewport.getWidth() - 10, column.getHeight());

    using Item = juce::FlexItem;

    juce::FlexBox buttons;
    buttons.flexDirection = juce::FlexBox::Direction::row;

    for (auto* button : { &add, &remove })
        buttons.items.add (Item (*button).withFlex (0.5f).withMaxWidth (32).withMaxHeight (32).withMargin (4));

    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::column;

    for (auto* row : rows)
        box.items.add (Item (*row).withFlex (1.0f).withMaxHeight (rowHeight).withMargin ({ 0, 10, 10, 4 }));

    // The button strip takes an equal share with the rows. With two rows, 280 less two margins of
    // 10 leaves 260, or about 86 pixels for each of the three.
    box.items.add (Item (buttons).withFlex (1.0f));
    box.performLayout (juce::Rectangle<int> (0, 0, viewport.getWidth() - 30, column.getHeight()));
}

//==============================================================================
void IOConfigurationWindow::buttonClicked (juce::Button* button)
{
    // The window listens to just its four buttons, so whatever isn't an input button belongs to
    // the outputs.
    const auto isInput = button == &addInputBus || button == &removeInputBus;

    // A change the plug-in refuses leaves everything as it was; the rows are refreshed either way.
    if (button == &addInputBus || button == &addOutputBus)
        container->addBus (isInput);
    else
        container->removeBus (isInput);

    updateBusComponents();
}

void IOConfigurationWindow::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Refreshes everything instead of the sending row, because a layout change on one bus may have
    // altered others.
    updateBusComponents();
}

void IOConfigurationWindow::processorRemoved (VmProcessorBase& processor)
{
    if (&processor != container.get())
        return;

    // Tells the destructor not to unregister again or resume the plug-in. The shared pointer keeps
    // the container alive until then.
    pluginRemoved = true;
    dataModule->getProcessorManager().removeListener (this);

    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}

//==============================================================================
void showIOConfigurationWindow (std::shared_ptr<PluginContainer> plugin)
{
    jassert (plugin != nullptr);

    const auto mouse = juce::Desktop::getMousePosition();
    // With no parent component the box is placed on the desktop, so the target area is in screen
    // coordinates, its top left corner at the mouse.
    juce::CallOutBox::launchAsynchronously (std::make_unique<IOConfigurationWindow> (std::move (plugin)),
                                            { mouse.x, mouse.y, 20, 20 }, nullptr);
}
