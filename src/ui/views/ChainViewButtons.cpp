/*
 * Builds the chain view's icons from vector paths and assembles buttons around them. createIcon
 * picks a shape for an enum value and passes it to makeDrawable, which either fills it or strokes
 * its outline. The button factories name the button through tag, give it the drawables and return
 * it to the caller, who owns it. Nothing is kept between calls, so each button gets freshly built
 * drawables.
 */
#include "ui/views/ChainViewButtons.h"

namespace
{
    // A strokeWidth above zero draws the path as an outline in the given colour; the default of
    // zero fills it instead. Open paths, such as the bypass switch, need the stroke.
    std::unique_ptr<juce::Drawable> makeDrawable (const juce::Path& path, juce::Colour fill, float strokeWidth = 0.0f)
    {
        auto drawable = std::make_unique<juce::DrawablePath>();
        drawable->setPath (path);

        if (strokeWidth > 0.0f)
        {
            // A DrawablePath starts with a black fill, which would cover the inside of an outlined
            // icon.
            drawable->setFill (juce::Colours::transparentBlack);
            drawable->setStrokeFill (fill);
            drawable->setStrokeType (juce::PathStrokeType (strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
        else
        {
            drawable->setFill (fill);
        }

        return drawable;
    }
}

std::unique_ptr<juce::Drawable> ChainViewButtons::createIcon (Icon icon)
{
    // Drawn in a 24 x 24 box; the button scales them into its bounds.
    const auto white = juce::Colour (0xffe0e0e0);
    juce::Path p;

    switch (icon)
    {
        case Icon::plus:
            // The bars cross at the centre (12, 12): one spans x 10 to 14, the other y 10 to 14.
            p.addRectangle (10.0f, 4.0f, 4.0f, 16.0f);
            p.addRectangle (4.0f, 10.0f, 16.0f, 4.0f);
            return makeDrawable (p, white);

        case Icon::power:
            // Arc angles run clockwise from twelve o'clock. Starting at 0.6 and stopping 0.6 short
            // of a full turn leaves a gap of 1.2 radians at the top, where the vertical line
            // passes through.
            p.addCentredArc (12.0f, 13.0f, 7.0f, 7.0f, 0.0f, 0.6f, juce::MathConstants<float>::twoPi - 0.6f, true);
            p.startNewSubPath (12.0f, 3.0f);
            p.lineTo (12.0f, 12.0f);
            return makeDrawable (p, white, 2.0f);

        case Icon::bypass:
            p.startNewSubPath (3.0f, 12.0f);
            p.lineTo (8.0f, 12.0f);
            p.lineTo (16.0f, 6.0f);
            // A new sub-path keeps the raised blade, which ends at (16, 6), from being joined to
            // the right-hand lead.
            p.startNewSubPath (16.0f, 12.0f);
            p.lineTo (21.0f, 12.0f);
            return makeDrawable (p, white, 2.0f);

        case Icon::mute:
            p.addTriangle (4.0f, 12.0f, 12.0f, 5.0f, 12.0f, 19.0f);
            p.addRectangle (3.0f, 9.0f, 4.0f, 6.0f);
            // This icon is filled, not stroked, so the cross is made of thin closed shapes 1.5
            // units thick.
            p.addLineSegment ({ 15.0f, 9.0f, 21.0f, 15.0f }, 1.5f);
            p.addLineSegment ({ 15.0f, 15.0f, 21.0f, 9.0f }, 1.5f);
            return makeDrawable (p, white);

        case Icon::midiMute:
            p.addEllipse (4.0f, 4.0f, 16.0f, 16.0f);
            p.addEllipse (7.0f, 10.0f, 2.5f, 2.5f);
            p.addEllipse (14.5f, 10.0f, 2.5f, 2.5f);
            p.addEllipse (10.75f, 7.0f, 2.5f, 2.5f);
            // With even-odd filling, a point inside a dot lies in two shapes and stays empty, so
            // the three dots become holes in the disc. Non-zero winding would merge them into it.
            p.setUsingNonZeroWinding (false);
            return makeDrawable (p, white);

        case Icon::isolate:
            p.addRoundedRectangle (5.0f, 5.0f, 14.0f, 14.0f, 3.0f);
            return makeDrawable (p, white, 2.0f);

        case Icon::listen:
            // The half circle runs over the top from (5, 13) to (19, 13), and the two pads hang
            // from its ends.
            p.addCentredArc (12.0f, 13.0f, 7.0f, 7.0f, 0.0f, -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, true);
            p.addRoundedRectangle (4.0f, 13.0f, 4.0f, 7.0f, 1.0f);
            p.addRoundedRectangle (16.0f, 13.0f, 4.0f, 7.0f, 1.0f);
            return makeDrawable (p, white, 2.0f);

        case Icon::cog:
            p.addStar ({ 12.0f, 12.0f }, 8, 6.0f, 9.0f);
            p.addEllipse (9.0f, 9.0f, 6.0f, 6.0f);
            // Even-odd filling again, here to cut the hub of radius 3 out of the star.
            p.setUsingNonZeroWinding (false);
            return makeDrawable (p, white);

        case Icon::clock:
            p.addEllipse (4.0f, 4.0f, 16.0f, 16.0f);
            p.startNewSubPath (12.0f, 7.0f);
            p.lineTo (12.0f, 12.0f);
            p.lineTo (16.0f, 14.0f);
            return makeDrawable (p, white, 1.8f);

        case Icon::eye:
        case Icon::eyeOn:
            p.startNewSubPath (3.0f, 12.0f);
            // A quadratic curve gets only halfway to its control point: the lids peak at y 7.5 and
            // 16.5, not 3 and 21, which still leaves room for the pupil hole from 9.5 to 14.5.
            p.quadraticTo (12.0f, 3.0f, 21.0f, 12.0f);
            p.quadraticTo (12.0f, 21.0f, 3.0f, 12.0f);
            p.closeSubPath();
            p.addEllipse (9.5f, 9.5f, 5.0f, 5.0f);
            p.setUsingNonZeroWinding (false);
            return makeDrawable (p, icon == Icon::eyeOn ? juce::Colour (onColour) : white);
    }

    // Every enumerator returns above, so only a value cast from outside the enum ends here, with a
    // null result.
    return {};
}

void ChainViewButtons::tag (juce::Component& component, const juce::String& name, const juce::String& componentId)
{
    component.setName (name);

    // An empty id leaves a component ID that was set earlier in place; the test-id below is
    // overwritten either way.
    if (componentId.isNotEmpty())
        component.setComponentID (componentId);

    component.getProperties().set ("test-id", componentId.isNotEmpty() ? componentId : name);
}

std::unique_ptr<IconButton> ChainViewButtons::createStateButton (juce::Component& parent, juce::Button::Listener& listener,
                                                                 const juce::String& name, const juce::String& componentId,
                                                                 juce::Rectangle<int> bounds, Icon icon, std::optional<Icon> toggledIcon,
                                                                 juce::Colour toggledColour, const juce::String& tooltip)
{
    auto button = std::make_unique<IconButton> (name, tooltip);
    tag (*button, name, componentId);

    const auto normal = createIcon (icon);
    const auto toggled = toggledIcon.has_value() ? createIcon (*toggledIcon) : nullptr;
    button->setImages (normal.get(), nullptr, toggled.get());

    // A colour with zero alpha means "no special background": the button keeps whatever it would
    // use for that colour id.
    if (! toggledColour.isTransparent())
        button->setColour (IconButton::backgroundOnColourId, toggledColour);

    button->setBounds (bounds);
    button->addListener (&listener);
    // The parent shows the button but does not own it. The caller has to keep the returned
    // pointer, since destroying the button also takes it out of the parent. The listener is
    // registered by address and must not die first while the button can still call it.
    parent.addAndMakeVisible (*button);
    return button;
}

std::unique_ptr<IconButton> ChainViewButtons::createStateButton (juce::Component& parent, juce::Button::Listener& listener,
                                                                 const juce::String& name, const ProcessorStateButtonSpecs::Spec& spec,
                                                                 juce::Rectangle<int> bounds, Icon icon, std::optional<Icon> toggledIcon)
{
    return createStateButton (parent, listener, name, spec.name, bounds, icon, toggledIcon, juce::Colour (spec.toggledColour), spec.tooltip);
}

// Unlike the state buttons, this one gets no bounds, listener or parent here; the caller adds
// those.
std::unique_ptr<IconButton> ChainViewButtons::createAddButton (const juce::String& name, const juce::String& tooltip)
{
    auto button = std::make_unique<IconButton> (name, tooltip);
    tag (*button, name);
    button->setImages (createIcon (Icon::plus).get(), nullptr, nullptr);
    button->drawRound = true;
    button->setOpaque (false);
    return button;
}
