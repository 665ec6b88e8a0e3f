/*
 * Works directly on a live GlobalOscController: the controls are filled from it once, edits go to
 * its setters, and its change messages come back to refresh the status and the layout. The page
 * listens to the controller from construction to destruction, so the controller must outlive it.
 * The network switch takes another route, through the program settings, after which the controller
 * is told to bind its input again. The static functions at the end build a page tied to its
 * project and hand it over to a dialog or a call-out box.
 */
#include "ui/options/GlobalOscControlOptions.h"
#include "app/AppGlobals.h"
#include "app/DataModule.h"
#include "app/SettingsKeys.h"
#include "controllers/GlobalOscController.h"
#include "ui/shell/DialogHelpers.h"

#include <cstdlib>
#include <limits>

namespace
{
    // A maxWidth of zero or less, as in the default, means no limit, so the item may fill the
    // width of the column.
    juce::FlexItem oscPageItem (juce::Component& c, float grow, float maxHeight, float maxWidth = -1.0f)
    {
        auto item = juce::FlexItem (c).withFlex (grow).withMaxHeight (maxHeight).withMargin (3.0f);
        return maxWidth > 0.0f ? item.withMaxWidth (maxWidth) : item;
    }

    // The returned box only points at the two components, so it is cheap to build for each layout
    // and must not outlive them.
    juce::FlexBox oscPortColumn (juce::Label& heading, juce::TextEditor& field)
    {
        juce::FlexBox column;
        column.flexDirection = juce::FlexBox::Direction::column;
        column.items.add (oscPageItem (heading, 0.2f, 25.0f));
        column.items.add (oscPageItem (field, 0.2f, 25.0f, 90.0f));
        return column;
    }

    // Without settings, or with the key missing, the answer is no, so the input stays on this
    // machine.
    bool oscListensOnNetwork()
    {
        return appSettings != nullptr && appSettings->getBoolValue (SettingsKeys::oscListenOnAllInterfaces, false);
    }
}

GlobalOscControlOptions::GlobalOscControlOptions (GlobalOscController& c, bool withOkButton)
    : controller (c)
{
    for (auto* child : std::initializer_list<juce::Component*> { &title, &enableSwitch, &hostField, &inputPortField,
                                                                 &outputPortField, &networkSwitch, &status, &hostHeading,
                                                                 &inputPortHeading, &outputPortHeading, &addressList })
        addDialogChild (*this, *child, this);

    for (auto* field : { &hostField, &inputPortField, &outputPortField })
        field->addListener (this);

    title.setText ("Settings for direct OSC Control", juce::dontSendNotification);
    title.setFont (juce::Font (18.0f));
    status.setText ("Status:\nNot Connected", juce::dontSendNotification);
    hostHeading.setText ("OSC Controller Address", juce::dontSendNotification);
    hostField.setTooltip ("Use this to send feedback to the OSC controller");
    inputPortHeading.setText ("Input Port:", juce::dontSendNotification);
    inputPortField.setTooltip ("Port used to receive OSC messages");
    outputPortHeading.setText ("Output Port:", juce::dontSendNotification);
    outputPortField.setTooltip ("Port used to send responses back to the controller");
    enableSwitch.setButtonText ("Enable OSC Control");
    enableSwitch.setTitle ("Enable OSC Control");

    // The remote listens on this machine alone unless the user opens it to the network here.
    networkSwitch.setButtonText ("Accept OSC from the network");
    networkSwitch.setTooltip ("Listen on every network interface instead of this machine (127.0.0.1) alone");
    networkSwitch.setToggleState (oscListensOnNetwork(), juce::dontSendNotification);

    // addChildComponent() does not make the button visible. A page without an OK button therefore
    // keeps it hidden and without a listener, though resized() still places it.
    addChildComponent (okButton);

    if (withOkButton)
    {
        okButton.setVisible (true);
        okButton.setButtonText ("OK");
        okButton.getProperties().set ("test-id", okButton.getName());
        okButton.addListener (this);
    }

    addressList.setJustificationType (juce::Justification::topLeft);
    status.setJustificationType (juce::Justification::topLeft);
    addressList.setFont (juce::Font (10.0f));
    status.setFont (juce::Font (15.0f));

    setSize (400, 500);

    controller.addChangeListener (this);
    // Change messages only tell of later changes, so the first status is fetched by a direct call,
    // which replaces the placeholder text. Null is fine as the argument because the callback does
    // not use it.
    changeListenerCallback (nullptr);

    // The values are shown without notification; otherwise filling the switch would count as a
    // click and send the controller's own state back to it.
    enableSwitch.setToggleState (controller.enabled, juce::dontSendNotification);
    hostField.setText (controller.hostIp, false);
    inputPortField.setText (juce::String (controller.inputPort), false);
    outputPortField.setText (juce::String (controller.outputPort), false);

    addressList.setText (makeAddressListText(), juce::dontSendNotification);
}

GlobalOscControlOptions::~GlobalOscControlOptions()
{
    // The broadcaster keeps a plain pointer to its listener, which would dangle after the page is
    // gone.
    controller.removeChangeListener (this);
}

//==============================================================================
void GlobalOscControlOptions::applyConnectionSettings()
{
    // Disabled once its project has gone, which takes the focus from a field: what the field holds was
    // typed for that project, not for the remote that the next one keeps.
    if (! isEnabled())
        return;

    // A text without digits gives 0, which the remote does not bind.
    const auto host = hostField.getText();
    const auto inputPort = readPort (inputPortField.getText());
    const auto outputPort = readPort (outputPortField.getText());

    controller.setInputPort (inputPort);
    // Host and output port go in together because they name one destination.
    controller.setOutputTarget (host, outputPort);
}

int GlobalOscControlOptions::readPort (const juce::String& text)
{
    // strtol where atoi would overflow; the framework's reading refuses the "+".
    const auto number = std::strtol (text.toRawUTF8(), nullptr, 10);
    // The limits are applied while the number is still a long, since a cast to int first could
    // wrap it round. "99999999999" gives 2147483647 whether long has 32 bits, where strtol itself
    // stops at the end of the range, or 64, where jlimit does.
    return (int) juce::jlimit ((long) std::numeric_limits<int>::min(), (long) std::numeric_limits<int>::max(), number);
}

// Either event applies all three fields, not just the one being edited. Pressing Return and then
// leaving the field applies them twice, which is harmless because unchanged values do nothing.
void GlobalOscControlOptions::textEditorReturnKeyPressed (juce::TextEditor&)   { applyConnectionSettings(); }
void GlobalOscControlOptions::textEditorFocusLost (juce::TextEditor&)          { applyConnectionSettings(); }

void GlobalOscControlOptions::changeListenerCallback (juce::ChangeBroadcaster*)
{
    status.setText (makeStatusText (controller), juce::dontSendNotification);

    // The status has one to three lines: the captions below move with it.
    resized();
}

// While the remote is off, the connection states are left out altogether. An enabled remote with a
// bound input and an unresolved host gives "Input connected" above "Output not connected".
juce::String GlobalOscControlOptions::makeStatusText (const GlobalOscController& remote)
{
    if (! remote.enabled)
        return "Status:\nOSC not enabled";

    // "Output connected" only while messages can be sent: a host that cannot be resolved leaves the
    // remote without a socket, and "connected" would then show a failure as success.
    return juce::String ("Status:\n")
         + (remote.isInputConnected() ? "Input connected\n" : "Input not connected\n")
         + (remote.isOutputReachable() ? "Output connected\n" : "Output not connected\n");
}

// Passing false leaves out IPv6, and an address reported more than once is listed at its first
// place only. The heading ends in a line break and each address starts with one, so an empty line
// parts them; with no addresses, the heading stands alone.
juce::String GlobalOscControlOptions::makeAddressListText()
{
    juce::Array<juce::IPAddress> addresses;

    for (auto& address : juce::IPAddress::getAllAddresses (false))
        addresses.addIfNotAlreadyThere (address);

    juce::String text ("Local Ip Address:\n");

    for (auto& address : addresses)
        text << "\n" << address.toString();

    return text;
}

void GlobalOscControlOptions::buttonClicked (juce::Button* button)
{
    if (button == &enableSwitch)
    {
        controller.setEnabled (enableSwitch.getToggleState());
    }
    else if (button == &networkSwitch)
    {
        if (appSettings != nullptr)
        {
            // The choice must be in the settings before rebindInput(), which takes no argument and
            // so cannot be told the new value.
            appSettings->setValue (SettingsKeys::oscListenOnAllInterfaces, networkSwitch.getToggleState());
            appSettings->saveIfNeeded();
        }

        controller.rebindInput();
        // Shows the outcome of the new binding at once instead of waiting for a change message.
        changeListenerCallback (nullptr);
    }
    else if (button == &okButton)
    {
        closeDialogOf (*this, 0);
    }
}

//==============================================================================
void GlobalOscControlOptions::resized()
{
    // The items added below hold pointers to these boxes, so both columns and the ports row must
    // stay alive until performLayout() has run.
    auto inputColumn = oscPortColumn (inputPortHeading, inputPortField);
    auto outputColumn = oscPortColumn (outputPortHeading, outputPortField);

    juce::FlexBox ports;
    ports.flexDirection = juce::FlexBox::Direction::row;
    ports.items.add (juce::FlexItem (inputColumn).withFlex (0.5f).withMargin (3.0f));
    ports.items.add (juce::FlexItem (outputColumn).withFlex (0.5f).withMargin (3.0f));

    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.items.add (oscPageItem (title, 0.2f, 25.0f));
    column.items.add (juce::FlexItem (enableSwitch).withFlex (0.2f).withMaxHeight (25.0f)
                                                   .withMargin (juce::FlexItem::Margin (5.0f, 3.0f, 5.0f, 3.0f)));
    column.items.add (oscPageItem (hostHeading, 0.2f, 25.0f));
    column.items.add (oscPageItem (hostField, 0.2f, 25.0f, 120.0f));
    column.items.add (juce::FlexItem (ports).withFlex (0.4f).withMaxHeight (80.0f));
    column.items.add (oscPageItem (networkSwitch, 0.2f, 25.0f));
    // trimEnd() drops the closing line break, which would otherwise count as one more line. Three
    // lines at a font height of 15 need 45 pixels, plus the label's top and bottom border and 4 to
    // spare.
    const auto statusLines = juce::StringArray::fromLines (status.getText().trimEnd()).size();
    const auto statusHeight = (float) statusLines * status.getFont().getHeight() + (float) status.getBorderSize().getTopAndBottom() + 4.0f;
    // Neither grows nor shrinks, so the whole status stays readable; the address list below takes
    // up the difference.
    column.items.add (juce::FlexItem (status).withHeight (statusHeight).withFlex (0.0f, 0.0f));
    column.items.add (juce::FlexItem (addressList).withFlex (0.8f));
    // At 400 x 500 the column gets 390 x 495, starting 5 pixels from the left. jmax keeps a very
    // small page from producing a negative size.
    column.performLayout (juce::Rectangle<int> (5, 0, juce::jmax (0, getWidth() - 10), juce::jmax (0, getHeight() - 5)));

    // Placed outside the column, pinned to the bottom right corner: at 400 x 500 it sits at 300,
    // 460 and leaves 10 pixels to the right and 8 below.
    okButton.setBounds (getWidth() - 100, getHeight() - 40, 90, 32);
}

// The closer needs a finished page to refer to, so it is attached after construction. A page made
// through the constructor alone has none.
std::unique_ptr<GlobalOscControlOptions> GlobalOscControlOptions::createForProject (DataModule& dataModule, bool withOkButton)
{
    auto page = std::make_unique<GlobalOscControlOptions> (dataModule.getGlobalOscController(), withOkButton);
    page->closer = std::make_unique<EditorCloser> (*page, dataModule.getProjectManager());
    return page;
}

juce::DialogWindow* GlobalOscControlOptions::launch (DataModule& dataModule)
{
    // Untitled and centred on the screen; the test kit finds it by its window-id.
    return launchDialogAsync ({}, createForProject (dataModule, true), true, nullptr, juce::Colour (dialogBackground), windowId);
}

juce::CallOutBox& GlobalOscControlOptions::launchCallOut (DataModule& dataModule, juce::Rectangle<int> screenArea)
{
    auto page = createForProject (dataModule, false);
    // Sized before the launch because the call-out box fits itself around its content.
    page->setSize (300, 400);

    // With no parent component the box goes on the desktop, which is why the area is in screen
    // coordinates. The box deletes itself once dismissed, so callers must not hold on to the
    // returned reference.
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (page), screenArea, nullptr);
    box.getProperties().set ("window-id", windowId);
    return box;
}
