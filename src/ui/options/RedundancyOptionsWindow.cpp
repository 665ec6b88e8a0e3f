/*
 * Shows the state of the redundancy module and lets the user steer it. Controls call the module
 * and do not update the view themselves; the module's change message runs
 * changeListenerCallback(), which reads the state back and sets the controls, the peer table, the
 * partner list and the layout. A timer renews the diagnostics text in between. The peers and
 * choices arrays are the window's own lists: the table draws from the first, and the partner combo
 * looks its selection up in the second.
 */
#include "ui/options/RedundancyOptionsWindow.h"
#include "app/AppGlobals.h"
#include "app/RedundancyWords.h"
#include "app/SettingsKeys.h"
#include "redundancy/RedundancyModule.h"
#include "ui/shell/DialogHelpers.h"

namespace
{
    // Column ids start at 1 because JUCE does not allow 0 as a column id.
    enum PeerColumns { peerSystemColumn = 1, peerIpColumn, peerIdColumn, peerStatusColumn };

    constexpr juce::uint32 standaloneButtonOnColour = 0xFF00FF00, roleButtonOnColour = 0xFF99EB3F;
    constexpr juce::uint32 peerRowColour = 0xFF808080, peerTextColour = 0xFF000000, peerOfflineColour = 0xFF8B0000;
    constexpr const char* diagnosticsLineBreak = "\r\n";

    // A plain char literal given to juce::String has to be ASCII, so the UTF-8 bytes of the dash
    // are wrapped to be decoded as such.
    const juce::String emDash (juce::CharPointer_UTF8 ("\xe2\x80\x94"));

    /** An item of one fixed height: a component or a nested box. */
    template <typename Target>
    juce::FlexItem fixedHeightItem (Target& target, float height, float grow, juce::FlexItem::Margin margin = {})
    {
        // In a column the equal minimum and maximum outweigh the grow factor, so the item keeps
        // its height; in a row the factor shares out the width.
        return juce::FlexItem (target).withHeight (height).withMinHeight (height).withMaxHeight (height)
                                 .withFlex (grow).withMargin (margin);
    }

    /** Margins given as left, right, top, bottom. */
    juce::FlexItem::Margin marginsLRTB (float left, float right, float top, float bottom)
    {
        // JUCE orders margins top, right, bottom, left: marginsLRTB (20, 10, 0, 0) becomes { 0,
        // 10, 0, 20 }.
        return { top, right, bottom, left };
    }

    juce::String storedRedundancySecret()
    {
        // The settings object may be null, in which case the field starts out empty.
        return appSettings != nullptr ? appSettings->getValue (SettingsKeys::red_secret) : juce::String();
    }
}

RedundancyOptionsWindow::RedundancyOptionsWindow (RedundancyModule& m)
    : module (m)
{
    intro.setText (juce::String ("The redundancy mode let you define a backup computer that mirrors the primary computers project.\n")
                   + "This feature is in preview - your feedback is most welcome.", juce::dontSendNotification);
    roleLabel.setText ("Select the role of this system", juce::dontSendNotification);
    enableToggle.setButtonText ("Enable redundancy mode");

    standaloneButton.setButtonText ("Standalone");
    // The on colour shows while the toggle state is set. A text button does not toggle by itself
    // when clicked, so the lit button is the role the module reports, not the one last clicked.
    standaloneButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (standaloneButtonOnColour));
    primaryButton.setButtonText ("Run as Primary");
    primaryButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (roleButtonOnColour));
    backupButton.setButtonText ("Run as Backup");
    backupButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (roleButtonOnColour));
    resyncButton.setButtonText ("Refresh Project");

    statusLabel.setText ("System is running as standalone", juce::dontSendNotification);
    statusLabel.setFont (statusLabel.getFont().boldened().withHeight (16.0f));

    // The secret can change only while redundancy is off: discovery and the link sign with it.
    secretLabel.setText ("Shared secret:", juce::dontSendNotification);
    // The mask affects the drawing alone; getText() still returns the typed characters, which
    // applySecret() relies on.
    secretField.setPasswordCharacter ((juce::juce_wchar) 0x2022);
    secretField.setTooltip ("The secret both machines of the pair share; empty for none. Switch redundancy off to change it");
    secretField.setText (storedRedundancySecret(), false);
    // The starting point for the comparison in applySecret(): leaving the field unedited must not
    // set the secret again. It is read back from the field so that like is compared with like.
    appliedSecret = secretField.getText();
    secretField.addListener (this);

    auto& header = peerTable.getHeader();
    // The four widths add up to 646. At the initial window width of 700 the table gets 700 - 20 -
    // 20 = 660, after the window's inset and its own margin, so the columns fit without scrolling.
    header.addColumn ("System", peerSystemColumn, 183, 30);
    header.addColumn ("IP", peerIpColumn, 160, 30);
    header.addColumn ("ID", peerIdColumn, 183, 30);
    header.addColumn ("Status", peerStatusColumn, 120, 30);
    peerTable.setModel (this);

    partnerCombo.addListener (this);
    acceptButton.setButtonText ("Accept");

    diagnosticsLabel.setText ("Connection diagnostics:", juce::dontSendNotification);
    diagnostics.setMultiLine (true);
    diagnostics.setReadOnly (true);
    diagnostics.setCaretVisible (false);
    diagnostics.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 12.0f, juce::Font::plain));

    for (auto* child : std::initializer_list<juce::Component*> { &intro, &roleLabel, &enableToggle, &standaloneButton,
                                                                 &primaryButton, &backupButton, &resyncButton, &statusLabel,
                                                                 &secretLabel, &secretField, &peerTable, &partnerLabel,
                                                                 &partnerCombo, &requestLabel, &acceptButton,
                                                                 &diagnosticsLabel, &diagnostics })
        addDialogChild (*this, *child, this);

    // Lays the controls out a first time; changeListenerCallback() below does it again once it has
    // settled which rows are shown.
    setSize (700, 620);

    // A click on what takes no keys (a field that cannot be edited, a label) leaves the keyboard focus
    // here, where Return does nothing, instead of handing it to the first control, the switch.
    setWantsKeyboardFocus (true);

    module.addChangeListener (this);
    // Fills the window at once instead of waiting for the module's next change. The callback does
    // not use its argument, so null will do.
    changeListenerCallback (nullptr);
    // The ages in the diagnostics grow without any change in the module, so change messages alone
    // would leave them standing still.
    startTimer (refreshIntervalMs);
}

// The module lives on after the window, so the listener has to be taken off or the module would
// call a destroyed object. The table is a member and is destroyed after this body, hence its
// model, this window, is cleared first.
RedundancyOptionsWindow::~RedundancyOptionsWindow()
{
    stopTimer();
    module.removeChangeListener (this);
    peerTable.setModel (nullptr);
}

//==============================================================================
bool RedundancyOptionsWindow::listsInChoice (const NetworkDevice& peer) const
{
    // A primary chooses among the machines in a backup state, a backup among the primaries.
    if (module.getRole() == RedundancyModule::primary)
        return peer.statusCode >= RedundancyModule::State::IdleBackup && peer.statusCode <= RedundancyModule::State::BackupTakeOver;

    // Standalone ends up here too, but the combo is hidden in that role. The range test above
    // counts on the backup states being neighbours in the State enumeration; a state inserted
    // between them would be offered as a backup.
    return peer.statusCode == RedundancyModule::State::Primary;
}

// Brings the whole view in line with the module. Toggle states and the combo selection are set
// without notification: otherwise a refresh would act like a click and call the module again from
// here.
void RedundancyOptionsWindow::changeListenerCallback (juce::ChangeBroadcaster*)
{
    peers = module.getDevices();
    // The new list has to be in place before this call, which asks getNumRows() for the row count.
    // The repaint is needed as well, for peers whose text changed while their number stayed the
    // same.
    peerTable.updateContent();
    peerTable.repaint();

    const auto on = module.isEnabled();
    const auto role = module.getRole();
    enableToggle.setToggleState (on, juce::dontSendNotification);

    // The switch is left out, since it must stay usable to turn the mode on, and the secret field
    // follows the opposite rule below.
    for (auto* c : std::initializer_list<juce::Component*> { &standaloneButton, &primaryButton, &backupButton,
                                                             &resyncButton, &peerTable, &partnerCombo, &acceptButton })
        c->setEnabled (on);

    secretField.setEnabled (! on);

    primaryButton.setToggleState (role == RedundancyModule::primary, juce::dontSendNotification);
    backupButton.setToggleState (role == RedundancyModule::backup, juce::dontSendNotification);
    standaloneButton.setToggleState (role == RedundancyModule::standalone, juce::dontSendNotification);

    // The condition is the one buttonClicked() uses to choose a forced resync, so caption and
    // action have to be changed together.
    resyncButton.setButtonText (role == RedundancyModule::primary && module.hasBackupTakenOver() ? "Resync Backup"
                                                                                                  : "Refresh Project");
    statusLabel.setText ("System is running as " + module.getStatusText (true), juce::dontSendNotification);
    // Renews the diagnostics now rather than at the next tick, so that they agree with the status
    // line.
    timerCallback();

    const auto choosing = role == RedundancyModule::primary || role == RedundancyModule::backup;
    partnerLabel.setText (role == RedundancyModule::primary ? "Selected backup system:" : "Selected primary system:",
                          juce::dontSendNotification);
    partnerLabel.setVisible (choosing);
    partnerCombo.setVisible (choosing);

    // Items are known by the hash of the peer's id, so that two peers of one name are told apart. The
    // combo can show neither a peer without a name nor an id whose hash is 0, nor two items of one id:
    // such a peer is not offered, and of ids that share a hash only the first one heard is.
    choices.clearQuick();
    // Emptied together with choices, because comboBoxChanged() looks a selected id up in that
    // array.
    partnerCombo.clear (juce::dontSendNotification);

    for (auto& peer : peers)
    {
        const auto itemId = peer.id.hashCode();

        if (! listsInChoice (peer) || peer.name.isEmpty() || itemId == 0 || findChoice (itemId) != nullptr)
            continue;

        choices.add (peer);
        partnerCombo.addItem (peer.name, itemId);

        // A partner that is not among the offered peers leaves the combo without a selection. The
        // bond itself is untouched, as nothing here calls the module's choosePartner().
        if (peer.id == module.getPartner().id)
            partnerCombo.setSelectedId (itemId, juce::dontSendNotification);
    }

    const auto& asking = module.getPendingPrimary();
    // A request shows on a backup only, and only from a primary other than the current partner.
    // Once the asking primary is the partner the ids match, and the row disappears with the next
    // refresh.
    const auto showRequest = role == RedundancyModule::backup && asking.id.isNotEmpty() && asking.id != module.getPartner().id;
    requestLabel.setText (showRequest ? "Primary " + asking.name + " (" + asking.address.toString() + ", " + asking.id
                                          + ") asks this machine to be its backup"
                                      : juce::String(),
                          juce::dontSendNotification);
    requestLabel.setVisible (showRequest);
    acceptButton.setVisible (showRequest);
    // Showing or hiding a child does not lay out its parent, and the partner and request rows take
    // up space only while visible, so the layout is run again.
    resized();
}

void RedundancyOptionsWindow::timerCallback()
{
    // The editor keeps the line feeds of the CR LF pairs only.
    const auto text = buildDiagnosticsText().replace ("\r\n", "\n");

    if (diagnostics.getText() != text)
        diagnostics.setText (text, false);
}

// Composes the report from the module's values at the moment of the call. Without a partner it
// ends after the line on this machine and one on the role, since the rest describes the bond with
// the peer.
juce::String RedundancyOptionsWindow::buildDiagnosticsText() const
{
    const auto role = module.getRole();
    const auto& partner = module.getPartner();
    juce::String text;
    text << "This machine: " << module.getComputerName() << " " << emDash << " " << module.getStatusText (true) << diagnosticsLineBreak;

    if (partner.id.isEmpty())
    {
        text << (role == RedundancyModule::primary ? "No backup selected."
                 : role == RedundancyModule::backup ? "Waiting to be adopted by a primary."
                                                    : "Standalone.");
        return text;
    }

    text << "Bonded peer: " << partner.name << " (" << partner.address.toString() << ")" << diagnosticsLineBreak;

    NetworkDevice found;

    // The device is read only if the lookup succeeded. Its lastSeen is compared with the wall
    // clock, unlike the time of the last message from the primary further down, which belongs to
    // the millisecond counter; the two must not be mixed.
    if (module.findDevice (partner.id, found))
        text << "  Discovery heartbeat: " << (found.online ? "ONLINE" : "OFFLINE") << " (last seen "
             << (juce::Time::currentTimeMillis() - found.lastSeen) << " ms ago)" << diagnosticsLineBreak
             << "  Peer reports status: " << found.status << diagnosticsLineBreak;
    else
        text << "  Discovery heartbeat: not in device list" << diagnosticsLineBreak;

    text << "  TCP sync link: " << (module.getSyncer().isConnected() ? "connected" : "disconnected");

    // A link may be connected and carry nothing: the pair's secrets differ.
    if (const auto why = module.describeSecretMismatch(); why.isNotEmpty())
        text << " " << emDash << " nothing is mirrored: " << why;

    text << diagnosticsLineBreak;

    if (role == RedundancyModule::backup)
    {
        // Read once, so that the number printed and the test below agree even if the count moves
        // in between.
        const auto misses = module.getMissedProbes();
        text << "  Liveness probe misses: " << misses << " / " << RedundancyModule::takeOverAfterSeconds;

        // The takeover is tested first: misses can still be above 0 in that state, and the text
        // would then announce a takeover that has already happened.
        if (module.getState() == RedundancyModule::State::BackupTakeOver)
            text << "  (TAKEN OVER " << emDash << " this machine plays the show until the primary resyncs it)";
        else if (misses > 0)
            text << "  (VERIFYING " << emDash << " will take over at threshold)";

        text << diagnosticsLineBreak;

        // A negative value stands for no round trip to show, while 0 ms is a valid result.
        if (module.getProbeRoundTripMs() >= 0)
            text << "  Last probe round-trip: " << module.getProbeRoundTripMs() << " ms" << diagnosticsLineBreak;

        // With 0 the line is left out. The counter has 32 bits and wraps after about 49.7 days;
        // the unsigned difference stays right across the wrap: heard at 4294967290 and now at 4
        // gives 10 ms.
        if (module.getLastHeardMs() != 0)
            text << "  Last heard from primary: " << (juce::int64) (juce::uint32) (juce::Time::getMillisecondCounter()
                                                                                   - module.getLastHeardMs())
                 << " ms ago";
    }
    else if (role == RedundancyModule::primary)
    {
        text << "  Backup active: " << (module.isBackupActive() ? "yes" : "no");

        if (module.hasBackupTakenOver())
            text << " (backup has TAKEN OVER " << emDash << " resync needed)";
    }

    return text;
}

//==============================================================================
void RedundancyOptionsWindow::buttonClicked (juce::Button* button)
{
    const auto role = module.getRole();
    const auto& partner = module.getPartner();

    // Whatever passes the resyncButton test is the refresh button, whose action depends on the
    // role. A primary forces a resync if its backup has taken over and otherwise refreshes the
    // project through the syncer; a backup sends its partner a request. A backup without a partner
    // and a standalone machine do nothing.
    if (button == &enableToggle)
        module.setEnabled (enableToggle.getToggleState());
    else if (button == &standaloneButton)
        module.setRole (RedundancyModule::standalone);
    else if (button == &primaryButton)
        module.setRole (RedundancyModule::primary);
    else if (button == &backupButton)
        module.setRole (RedundancyModule::backup);
    else if (button == &acceptButton)
        module.choosePartner (module.getPendingPrimary());
    else if (button != &resyncButton)
        return;
    else if (role == RedundancyModule::primary && module.hasBackupTakenOver())
        module.askToForceResync();
    else if (role == RedundancyModule::primary)
        module.getSyncer().refreshProject();
    else if (role == RedundancyModule::backup && partner.id.isNotEmpty())
        module.sendMessage (RedundancyWords::requestProjectRefresh, partner.address);
}

// The pointer leads into choices and holds only until changeListenerCallback() refills the array.
// An id of 0, which the combo returns when nothing is selected, finds nothing, because a peer with
// that hash is not added.
const NetworkDevice* RedundancyOptionsWindow::findChoice (int itemId) const
{
    for (auto& choice : choices)
        if (choice.id.hashCode() == itemId)
            return &choice;

    return nullptr;
}

void RedundancyOptionsWindow::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &partnerCombo)
        return;

    // Choosing the present partner again is ignored. The device is passed as a copy, so that the
    // argument does not depend on choices, which a refresh empties.
    if (const auto* chosen = findChoice (partnerCombo.getSelectedId()); chosen != nullptr && chosen->id != module.getPartner().id)
        module.choosePartner (NetworkDevice (*chosen));
}

// Return and leaving the field both apply the secret. After an accepted Return the loss of focus
// finds no difference and does nothing.
void RedundancyOptionsWindow::textEditorReturnKeyPressed (juce::TextEditor&)   { applySecret(); }
void RedundancyOptionsWindow::textEditorFocusLost (juce::TextEditor&)          { applySecret(); }

// Hands a changed secret to the module. appliedSecret moves on only if the module accepts it, so a
// refused one still counts as changed and is tried again at the next Return or loss of focus.
void RedundancyOptionsWindow::applySecret()
{
    const auto secret = secretField.getText();

    if (secret != appliedSecret && module.setSharedSecret (secret))
        appliedSecret = secret;
}

//==============================================================================
int RedundancyOptionsWindow::getNumRows()
{
    return peers.size();
}

void RedundancyOptionsWindow::paintRowBackground (juce::Graphics& g, int, int, int, bool)
{
    // The selection flag is ignored, so a selected row looks like the others.
    g.fillAll (juce::Colour (peerRowColour));
}

void RedundancyOptionsWindow::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool)
{
    // JUCE may ask for a row beyond the end of the list, and getReference() does not check its
    // index in a release build.
    if (! juce::isPositiveAndBelow (row, peers.size()))
        return;

    const auto& peer = peers.getReference (row);
    auto colour = juce::Colour (peerTextColour);
    juce::String text;

    switch (column)
    {
        case peerSystemColumn:  text = peer.name; break;
        case peerIpColumn:      text = peer.address.toString(); break;
        case peerIdColumn:      text = peer.id; break;

        case peerStatusColumn:
            // For an offline peer the stored status would be a past report, so the table puts
            // "Offline" in its place; the diagnostics print the stored one regardless.
            text = peer.online ? peer.status : "Offline";
            colour = peer.online ? colour : juce::Colour (peerOfflineColour);
            break;

        default:            break;
    }

    g.setColour (colour);
    g.drawText (text, 0, 0, width, height, juce::Justification::centredLeft, true);
}

//==============================================================================
void RedundancyOptionsWindow::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void RedundancyOptionsWindow::resized()
{
    // A flex item refers to a nested box by pointer, so the three row boxes must stay alive until
    // performLayout() at the end.
    juce::FlexBox roles;
    roles.flexDirection = juce::FlexBox::Direction::row;
    roles.items.add (fixedHeightItem (standaloneButton, 32.0f, 0.2f, marginsLRTB (10, 10, 0, 0)));
    roles.items.add (fixedHeightItem (primaryButton, 32.0f, 0.2f, marginsLRTB (10, 10, 0, 0)));
    roles.items.add (fixedHeightItem (backupButton, 32.0f, 0.2f, marginsLRTB (20, 10, 0, 0)));
    roles.items.add (fixedHeightItem (resyncButton, 32.0f, 0.2f, marginsLRTB (10, 20, 0, 0)));

    juce::FlexBox secretRow;
    secretRow.flexDirection = juce::FlexBox::Direction::row;
    secretRow.items.add (juce::FlexItem (secretLabel).withWidth (110.0f));
    secretRow.items.add (juce::FlexItem (secretField).withWidth (220.0f));

    juce::FlexBox requestRow;
    requestRow.flexDirection = juce::FlexBox::Direction::row;
    requestRow.items.add (juce::FlexItem (requestLabel).withFlex (1.0f));
    requestRow.items.add (juce::FlexItem (acceptButton).withWidth (90.0f));

    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.alignContent = juce::FlexBox::AlignContent::flexStart;
    column.items.add (fixedHeightItem (enableToggle, 32.0f, 1.0f));
    column.items.add (fixedHeightItem (intro, 48.0f, 1.0f));
    column.items.add (fixedHeightItem (roleLabel, 24.0f, 1.0f));
    column.items.add (juce::FlexItem (roles).withMaxHeight (48.0f).withFlex (1.0f));
    column.items.add (fixedHeightItem (statusLabel, 32.0f, 1.0f, marginsLRTB (10, 10, 1, 1)));
    column.items.add (fixedHeightItem (secretRow, 24.0f, 1.0f, marginsLRTB (10, 10, 2, 2)));

    // A flex item takes up its space whether or not its component is visible, so hidden rows have
    // to be left out. The label needs no test of its own, as it is shown and hidden together with
    // the combo.
    if (partnerCombo.isVisible())
    {
        column.items.add (fixedHeightItem (partnerLabel, 15.0f, 1.0f, marginsLRTB (5, 10, 0, 2)));
        column.items.add (fixedHeightItem (partnerCombo, 32.0f, 0.3f, marginsLRTB (10, 10, 10, 10)).withMaxWidth (300.0f));
    }

    if (acceptButton.isVisible())
        column.items.add (fixedHeightItem (requestRow, 28.0f, 1.0f, marginsLRTB (10, 10, 2, 2)));

    // The one growing item without a maximum height, so the table takes the height the other rows
    // leave, while the diagnostics do not grow beyond their 110 pixels.
    column.items.add (juce::FlexItem (peerTable).withFlex (1.0f).withMargin (10.0f));
    column.items.add (fixedHeightItem (diagnosticsLabel, 15.0f, 1.0f, marginsLRTB (5, 10, 6, 2)));
    column.items.add (juce::FlexItem (diagnostics).withMinHeight (110.0f).withMargin (marginsLRTB (10, 10, 0, 10)));
    column.performLayout (getLocalBounds().reduced (10));
}

juce::DialogWindow* RedundancyOptionsWindow::launch (RedundancyModule& module, juce::Component* centreAround)
{
    // The window keeps a reference to the module, which therefore has to outlive the dialog.
    return launchDialogAsync (title, std::make_unique<RedundancyOptionsWindow> (module), true, centreAround);
}
