/*
 * Checks the about box at three levels: the version text as a pure function of date, cores and
 * memory, the child components and painting of a box built directly, and the life of the dialog
 * that launches it. Children are found by component name, so those names are part of what the
 * tests fix. The dialog tests need the message loop to be pumped by hand, because showing,
 * clicking and closing are followed through delivered messages.
 */
#include <gtest/gtest.h>

#include "app/AboutBox.h"
#include "app/DispatchMessages.h"
#include "app/SettingsKeys.h"
#include "ui/shell/VmSplashScreen.h"

namespace
{
    // Looks at direct children only and stops at the first one with the name. If that child has
    // another type the cast gives null, so a null result means either a missing name or a wrong
    // type.
    template <typename ComponentType>
    ComponentType* findChild (juce::Component& parent, const juce::String& name)
    {
        for (auto* child : parent.getChildren())
            if (child->getName() == name)
                return dynamic_cast<ComponentType*> (child);

        return nullptr;
    }

    // One row for the version text: the three inputs and the whole line expected from them.
    struct VersionCase
    {
        const char* buildDate;
        int cpus, megabytes;
        const char* expected;
    };

    // Memory is divided by 1000 after the conversion to mebibytes, not by 1024.
    TEST (AboutBox, VersionTextNamesBuildDateCoresAndMemory)
    {
        // The division drops the remainder: 65536 / 1000 gives 65 where 1024 would give 64, and
        // 999 gives 0. The word "Cores" stays plural even for a single core.
        const VersionCase cases[] = {
            { "8 Oct 2026",  8, 16384, "2026.3.0 - 64 bit Compiled 8 Oct 2026 - 8 Cores, 16GB Ram" },
            { "1 Jan 2027",  4,  8192, "2026.3.0 - 64 bit Compiled 1 Jan 2027 - 4 Cores, 8GB Ram" },
            { "8 Oct 2026", 32, 65536, "2026.3.0 - 64 bit Compiled 8 Oct 2026 - 32 Cores, 65GB Ram" },
            { "8 Oct 2026",  1,   999, "2026.3.0 - 64 bit Compiled 8 Oct 2026 - 1 Cores, 0GB Ram" },
        };

        for (const auto& c : cases)
            EXPECT_EQ (AboutBox::getVersionText (c.buildDate, c.cpus, c.megabytes), c.expected) << c.megabytes;
    }

    TEST (AboutBox, ShowsTitleAndVersionLineOfThisBuildAndMachine)
    {
        AboutBox box;
        EXPECT_EQ (box.getWidth(), 600);
        EXPECT_EQ (box.getHeight(), 320);

        auto* title = findChild<juce::Label> (box, "labelAppName");
        auto* version = findChild<juce::Label> (box, "labelVersion");
        auto* trademarks = findChild<juce::Label> (box, "labelTrademarks");
        ASSERT_NE (title, nullptr);
        ASSERT_NE (version, nullptr);
        ASSERT_NE (trademarks, nullptr);

        // No blank after the colon.
        EXPECT_EQ (title->getText(), "Velmora :2026.3.0");
        // The literal above fixes the text itself, while this line ties it to the shared version
        // constant, so a version change has to be made in both places.
        EXPECT_EQ (title->getText(), "Velmora :" + SettingsKeys::applicationVersionText);

        // The box must pass the real build date, core count and memory size to the same function.
        // The expectation is computed at run time, as these values differ between builds and
        // machines.
        EXPECT_EQ (version->getText(),
                   AboutBox::getVersionText (VmSplashScreen::getBuildDateText(), juce::SystemStats::getNumCpus(),
                                             juce::SystemStats::getMemorySizeInMegabytes()));
        EXPECT_TRUE (version->getText().startsWith ("2026.3.0 - 64 bit Compiled " + VmSplashScreen::getBuildDateText() + " - "));

        // The text starts with a line break, so the first of its two lines is empty and the notice
        // stands on the second.
        const auto lines = juce::StringArray::fromLines (trademarks->getText());
        ASSERT_EQ (lines.size(), 2);
        EXPECT_EQ (lines[0], "");
        EXPECT_TRUE (lines[1].contains ("JUCE")) << lines[1];
    }

    // Fixes the position, font height, justification and colour of each label in the table, and
    // the bounds and colours of the button. Moving anything in the layout means changing the
    // numbers here too.
    TEST (AboutBox, ComponentsSitWhereTheLayoutPutsThem)
    {
        struct Placement { const char* name; juce::Rectangle<int> bounds; float fontHeight; juce::Justification justification; };

        const Placement labels[] = {
            { "labelAppName",    { 16, 14, 568, 24 }, 30.0f, juce::Justification::centredLeft },
            { "labelVersion",    { 18, 38, 566, 24 }, 18.0f, juce::Justification::centredLeft },
            { "labelCredits",    { 16, 64, 440, 56 }, 15.0f, juce::Justification::topLeft },
            { "labelTrademarks", { 16, 110, 568, 24 }, 12.0f, juce::Justification::topLeft },
        };

        AboutBox box;

        for (const auto& p : labels)
        {
            auto* label = findChild<juce::Label> (box, p.name);
            // Stops the test here, since the checks below would dereference a null label.
            ASSERT_NE (label, nullptr) << p.name;
            EXPECT_TRUE (label->isVisible()) << p.name;
            EXPECT_EQ (label->getBounds(), p.bounds) << p.name;
            EXPECT_FLOAT_EQ (label->getFont().getHeight(), p.fontHeight) << p.name;
            EXPECT_EQ (label->getJustificationType(), p.justification) << p.name;
            EXPECT_FALSE (label->isEditableOnSingleClick() || label->isEditableOnDoubleClick()) << p.name;
            EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colours::white) << p.name;
            EXPECT_TRUE (label->getText().isNotEmpty()) << p.name;
        }

        auto* ok = findChild<juce::TextButton> (box, "btnOk");
        ASSERT_NE (ok, nullptr);
        EXPECT_EQ (ok->getButtonText(), "Ok");
        EXPECT_EQ (ok->getBounds(), juce::Rectangle<int> (448, 280, 140, 28));
        EXPECT_EQ (ok->findColour (juce::TextButton::buttonColourId), juce::Colour (0xff8fe954));
        EXPECT_EQ (ok->findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xff575757));
        EXPECT_EQ (ok->findColour (juce::TextButton::textColourOffId), juce::Colour (0xff050505));
        EXPECT_EQ (ok->findColour (juce::TextButton::textColourOnId), juce::Colour (0xff050505));
    }

    TEST (AboutBox, PaintsItsWholeAreaDarkGrey)
    {
        AboutBox box;
        // The image starts out transparent, so a pixel that paint leaves untouched differs from
        // the opaque grey.
        juce::Image image (juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
        juce::Graphics g (image);
        box.paint (g);

        // Two opposite corners and an inner point; in a 600 x 320 box the last pixel is (599,
        // 319).
        for (auto point : { juce::Point<int> (0, 0), juce::Point<int> (599, 319), juce::Point<int> (300, 200) })
            EXPECT_EQ (image.getPixelAt (point.x, point.y), juce::Colour (0xff383838)) << point.toString();
    }

    TEST (AboutBox, OkClosesAndDeletesTheDialog)
    {
        // Safe pointers become null when their component is deleted, which lets the test watch the
        // dialog go without touching freed memory.
        juce::Component::SafePointer<juce::DialogWindow> dialog (AboutBox::launchAsync());
        ASSERT_NE (dialog.getComponent(), nullptr);
        velmora::test::dispatchMessages();

        EXPECT_EQ (dialog->getName(), "About");
        EXPECT_TRUE (dialog->isVisible());
        EXPECT_TRUE (dialog->isCurrentlyModal());

        juce::Component::SafePointer<AboutBox> box (dynamic_cast<AboutBox*> (dialog->getContentComponent()));
        ASSERT_NE (box.getComponent(), nullptr);

        auto* ok = findChild<juce::Button> (*box, "btnOk");
        ASSERT_NE (ok, nullptr);
        // The click is posted as a message, not run at once, so nothing has closed yet when this
        // call returns.
        ok->triggerClick();

        // Closing and deleting may take several deliveries. The loop ends as soon as the dialog is
        // gone and gives up after 50 rounds, so a dialog that stays open fails the checks below
        // and does not hang the test.
        for (int i = 0; i < 50 && dialog != nullptr; ++i)
            velmora::test::dispatchMessages();

        EXPECT_EQ (dialog.getComponent(), nullptr);
        EXPECT_EQ (box.getComponent(), nullptr);
    }

    TEST (AboutBox, OtherButtonsDoNotCloseTheDialog)
    {
        juce::Component::SafePointer<juce::DialogWindow> dialog (AboutBox::launchAsync());
        ASSERT_NE (dialog.getComponent(), nullptr);
        auto* box = dynamic_cast<AboutBox*> (dialog->getContentComponent());
        ASSERT_NE (box, nullptr);

        // A button that is not part of the box, passed straight to the click handler, shows that
        // the handler tells its own button from others.
        juce::TextButton stranger ("stranger");
        box->buttonClicked (&stranger);
        velmora::test::dispatchMessages();

        ASSERT_NE (dialog.getComponent(), nullptr);
        EXPECT_TRUE (dialog->isCurrentlyModal());
        // The dialog is still open and modal here, so the test has to delete it itself.
        delete dialog.getComponent();
    }
}
