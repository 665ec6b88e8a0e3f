#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/DispatchMessages.h"
#include "ui/look/IconButton.h"

#include <functional>

namespace looktest
{
    /** Posts a message that hands the front modal alert window to `answer`; posted after whatever opens
        the window, it runs inside the window's modal loop. A window that `answer` leaves open is
        cancelled after a while, so that a fault fails the test instead of hanging it. The flag tells
        whether there was a window to answer. */
    inline std::shared_ptr<bool> answerModalAlert (std::function<void (juce::AlertWindow&)> answer)
    {
        auto answered = std::make_shared<bool> (false);

        juce::MessageManager::callAsync ([answer, answered]
        {
            auto* box = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));

            if (box == nullptr)
                return;

            answer (*box);
            *answered = true;

            juce::Timer::callAfterDelay (5000, [safeBox = juce::Component::SafePointer<juce::Component> (box)]
            {
                if (safeBox != nullptr)
                {
                    ADD_FAILURE() << "the dialog did not close";
                    safeBox->exitModalState (0);
                }
            });
        });

        return answered;
    }

    /** The icon button's toggled-on background is the colour, or for 0 the button's default. */
    inline ::testing::AssertionResult hasToggledColour (const juce::Component& button, juce::uint32 colour)
    {
        const auto specified = button.isColourSpecified (IconButton::backgroundOnColourId);
        const auto actual = button.findColour (IconButton::backgroundOnColourId);

        if (colour == 0 ? ! specified : (specified && actual == juce::Colour (colour)))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "toggled-on colour " << (specified ? actual.toDisplayString (true) : juce::String ("(default)"));
    }

    /** What a state button shows the user besides its drawings; 0: the default toggled-on colour. */
    struct ButtonLook { const char* name; const char* tooltip; juce::uint32 toggledColour; };

    inline ::testing::AssertionResult looksAs (juce::Button& button, const ButtonLook& look)
    {
        if (button.getTooltip() != look.tooltip)
            return ::testing::AssertionFailure() << look.name << ": tooltip \"" << button.getTooltip() << "\"";

        return hasToggledColour (button, look.toggledColour) << " (" << look.name << ")";
    }

    /** An off-screen image of w x h, cleared to transparent, with `draw` painted into it. */
    inline juce::Image render (int w, int h, const std::function<void (juce::Graphics&)>& draw)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        draw (g);
        return image;
    }

    /** The component with its children, as the framework paints it. */
    inline juce::Image render (juce::Component& component)
    {
        return render (component.getWidth(), component.getHeight(),
                       [&] (juce::Graphics& g) { component.paintEntireComponent (g, false); });
    }

    /** Channel by channel within `tolerance` (anti-aliasing, gradients and premultiplied pixels). */
    inline ::testing::AssertionResult coloursMatch (juce::Colour actual, juce::Colour expected, int tolerance)
    {
        const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

        if (near (actual.getAlpha(), expected.getAlpha())
             && (expected.getAlpha() == 0
                  || (near (actual.getRed(), expected.getRed())
                       && near (actual.getGreen(), expected.getGreen())
                       && near (actual.getBlue(), expected.getBlue()))))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "pixel is 0x" << actual.toDisplayString (true)
                                             << ", expected 0x" << expected.toDisplayString (true)
                                             << " (tolerance " << tolerance << ")";
    }

    /** How many pixels of the area differ from `colour`. */
    inline int countPixelsNotOf (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y) != colour)
                    ++count;

        return count;
    }

    /** Installs a look as the framework's default for one scope: fonts resolve through the default look. */
    struct ScopedDefaultLook
    {
        explicit ScopedDefaultLook (juce::LookAndFeel& look)    { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
        ~ScopedDefaultLook()                                    { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
    };

    /** Runs the message loop until `done` holds or the time-out passes; returns whether it holds. */
    inline bool runMessageLoopUntil (const std::function<bool()>& done, int timeoutMs = 5000)
    {
        return velmora::test::dispatchMessagesUntil (done, timeoutMs);
    }
}
