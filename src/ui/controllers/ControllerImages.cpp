/*
 * Turns a name into a drawable by looking up an SVG fragment, wrapping it in a complete document
 * and parsing that. The lookups by controller kind and by control style only choose a name and
 * pass it to create(), so getBody() holds all the artwork. pressedCopy() works on a finished
 * drawable and relies on the fragments sharing one exact light grey.
 */
#include "ui/controllers/ControllerImages.h"
#include "ui/look/SvgDrawable.h"

#include "controllers/VmControl.h"
#include "controllers/VmController.h"

// Returns only the inner elements; create() adds the svg root, so coordinates have to stay within
// 0 to 100 to be visible. The comparison is case-sensitive: "midi-blue" matches nothing and ends
// in the empty string.
juce::String ControllerImages::getBody (const juce::String& name)
{
    // No fill is given, so the cross takes the SVG default, black, and pressedCopy() does not
    // change it.
    if (name == "Plus")
        return "<g id=\"Plus\"><path d=\"M42 10 L58 10 L58 42 L90 42 L90 58 L58 58 L58 90 L42 90 L42 58 L10 58 L10 42 L42 42 Z\"/></g>";

    // The even-odd rule makes the circle of radius 32 a hole in the one of radius 42, which leaves
    // a ring 10 units wide. Each circle is a single arc ending 0.1 beside its start, because an
    // arc between identical points draws nothing.
    if (name == "Midi-Blue")
        return "<g id=\"Midi-Blue\" fill=\"#41aaf7\"><path fill-rule=\"evenodd\" d=\"M50 8 A42 42 0 1 1 49.9 8 Z M50 18 A32 32 0 1 0 50.1 18 Z\"/>"
               "<circle cx=\"30\" cy=\"50\" r=\"6\"/><circle cx=\"70\" cy=\"50\" r=\"6\"/><circle cx=\"36\" cy=\"34\" r=\"6\"/>"
               "<circle cx=\"64\" cy=\"34\" r=\"6\"/><circle cx=\"50\" cy=\"28\" r=\"6\"/><rect x=\"44\" y=\"74\" width=\"12\" height=\"8\"/></g>";

    if (name == "MCU")
        return "<path id=\"MCU\" fill=\"#ddd\" d=\"M14 10 L24 10 L24 40 L32 40 L32 54 L24 54 L24 90 L14 90 L14 54 L6 54 L6 40 L14 40 Z "
               "M45 10 L55 10 L55 60 L63 60 L63 74 L55 74 L55 90 L45 90 L45 74 L37 74 L37 60 L45 60 Z "
               "M76 10 L86 10 L86 26 L94 26 L94 40 L86 40 L86 90 L76 90 L76 40 L68 40 L68 26 L76 26 Z\"/>";

    if (name == "Companion")
        return "<g id=\"Companion\"><circle cx=\"50\" cy=\"50\" r=\"42\" fill=\"#ff4295\"/><circle cx=\"50\" cy=\"50\" r=\"22\" fill=\"#ddd\"/></g>";

    if (name == "OSC")
        return "<g id=\"OSC\" fill=\"#ddd\"><circle cx=\"50\" cy=\"18\" r=\"12\"/><circle cx=\"18\" cy=\"80\" r=\"12\"/><circle cx=\"82\" cy=\"80\" r=\"12\"/>"
               "<path d=\"M47 28 L53 28 L53 52 L80 72 L76 77 L50 58 L24 77 L20 72 L47 52 Z\"/></g>";

    if (name == "HC_Button")
        return "<g id=\"HC_Button\" fill=\"#48e87d\"><rect x=\"14\" y=\"14\" width=\"72\" height=\"72\" rx=\"12\"/></g>";

    // Even-odd again: the slot, 8 wide and running from y 14 to 44, is cut out of the disc and
    // shows the background.
    if (name == "HC_Knob")
        return "<path id=\"HC_Knob\" fill=\"#eac778\" fill-rule=\"evenodd\" d=\"M50 8 A42 42 0 1 1 49.9 8 Z M46 14 L46 44 L54 44 L54 14 Z\"/>";

    if (name == "HC_Fader")
        return "<path id=\"HC_Fader\" fill=\"#41aaf7\" d=\"M20 10 L28 10 L28 40 L36 40 L36 56 L28 56 L28 90 L20 90 L20 56 L12 56 L12 40 L20 40 Z "
               "M72 10 L80 10 L80 60 L88 60 L88 76 L80 76 L80 90 L72 90 L72 76 L64 76 L64 60 L72 60 Z\"/>";

    if (name == "Trash")
        return "<g id=\"Trash\" fill=\"#ff4295\"><rect x=\"16\" y=\"16\" width=\"68\" height=\"10\"/><rect x=\"40\" y=\"6\" width=\"20\" height=\"10\"/>"
               "<path d=\"M22 30 L78 30 L72 94 L28 94 Z\"/></g>";

    if (name == "Save")
        return "<path id=\"Save\" fill=\"#ddd\" fill-rule=\"evenodd\" d=\"M10 10 L76 10 L90 24 L90 90 L10 90 Z M26 14 L26 38 L70 38 L70 14 Z M26 54 L26 84 L74 84 L74 54 Z\"/>";

    if (name == "Recall")
        return "<path id=\"Recall\" fill=\"#48e87d\" d=\"M50 8 L88 48 L64 48 L64 92 L36 92 L36 48 L12 48 Z\"/>";

    if (name == "Rename")
        return "<g id=\"Rename\" fill=\"#ddd\"><rect x=\"8\" y=\"34\" width=\"84\" height=\"32\" rx=\"4\"/><rect x=\"66\" y=\"18\" width=\"8\" height=\"64\"/></g>";

    if (name == "Copy")
        return "<g id=\"Copy\" fill=\"#41aaf7\"><rect x=\"10\" y=\"10\" width=\"54\" height=\"60\" rx=\"4\"/><rect x=\"36\" y=\"30\" width=\"54\" height=\"60\" rx=\"4\"/></g>";

    if (name == "QuickAssign")
        return "<path id=\"QuickAssign\" fill=\"#eac778\" d=\"M58 6 L18 56 L46 56 L38 94 L82 40 L54 40 Z\"/>";

    if (name == "MapEditor")
        return "<path id=\"MapEditor\" fill=\"#ddd\" d=\"M8 20 L36 10 L64 20 L92 10 L92 80 L64 90 L36 80 L8 90 Z\"/>";

    return {};
}

std::unique_ptr<juce::Drawable> ControllerImages::create (const juce::String& name)
{
    const auto body = getBody (name);

    // The test has to come before the wrapping: an empty body inside the svg root would still be a
    // well-formed document.
    if (body.isEmpty())
        return {};

    return createDrawableFromSvg ("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">" + body + "</svg>");
}

std::unique_ptr<juce::Drawable> ControllerImages::forController (VmController& controller)
{
    const auto typeName = controller.getTypeName();
    juce::String name;

    if (controller.getShortTypeName() == "MIDI")
        name = typeName == "MackieMCU" ? "MCU" : "Midi-Blue";

    // The full type is tested before the family, so a Companion gets its own drawing even when its
    // short name is OSC. When neither test matches, the name keeps what the MIDI branch chose, or
    // stays empty and leads to null.
    if (typeName == "Companion")
        name = "Companion";
    else if (controller.getShortTypeName() == "OSC")
        name = "OSC";

    return name.isNotEmpty() ? create (name) : nullptr;
}

std::unique_ptr<juce::Drawable> ControllerImages::forControlStyle (int style)
{
    switch (style)
    {
        case VmControl::knob:    return create ("HC_Knob");
        case VmControl::fader:   return create ("HC_Fader");
        case VmControl::button:  return create ("HC_Button");
        default:                 return {};
    }
}

std::unique_ptr<juce::Drawable> ControllerImages::pressedCopy (const juce::Drawable& image)
{
    auto copy = image.createCopy();
    // Only this exact opaque grey is replaced, in child shapes too. In "Companion" the inner disc
    // turns black and the pink one stays; "Trash" contains no such grey, so its copy looks the
    // same as the original.
    copy->replaceColour (juce::Colour (0xffdddddd), juce::Colours::black);
    return copy;
}
