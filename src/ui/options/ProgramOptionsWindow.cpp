/*
 * Fills the tabbed options frame with the program-wide pages and passes a click on OK on to the
 * callback given by the opener. The pages need nothing from the window itself, and only "Auto
 * Save" is handed the data module.
 */
#include "ui/options/ProgramOptionsWindow.h"
#include "ui/options/AutoSaveOptions.h"
#include "ui/options/GenericProgramOptions.h"
#include "ui/options/GlobalSnapshotsOptions.h"
#include "ui/options/MessagesOptions.h"
#include "ui/shell/DialogHelpers.h"

ProgramOptionsWindow::ProgramOptionsWindow (std::function<void()> onOkCallback, DataModule* dataModule)
    : onOk (std::move (onOkCallback))
{
    // A missing callback stops a debug build here; okPressed() tests again, so a release build
    // closes the window without calling anything.
    jassert (onOk != nullptr);

    tabbedComponent->setTabBarDepth (pageTabBarDepth);
    addPage ("General", new GenericProgramOptions());
    addPage ("Messages", new MessagesOptions());
    addPage ("Global Snapshots", new GlobalSnapshotsOptions());
    addPage ("Auto Save", new AutoSaveOptions (dataModule));
    tabbedComponent->setCurrentTabIndex (0);

    setSize (600, 500);
}

ProgramOptionsWindow::~ProgramOptionsWindow() = default;

void ProgramOptionsWindow::okPressed()
{
    if (onOk != nullptr)
        onOk();
}

juce::DialogWindow* ProgramOptionsWindow::launch (std::function<void()> onOkCallback, DataModule* dm, juce::Component* centreAround)
{
    return launchDialogAsync (title, std::make_unique<ProgramOptionsWindow> (std::move (onOkCallback), dm), true, centreAround);
}
