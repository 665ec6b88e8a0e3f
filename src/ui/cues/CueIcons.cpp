/*
 * Holds the cue list's icons as SVG text and turns them into drawables on request. Each public
 * function picks or writes a body, svg wraps it into a complete document, and
 * createDrawableFromSvg parses it. The trigger marks take a detour through inThemeGreen, which
 * recolours the parsed drawing, so they are written in black; the other icons keep the colours in
 * their text. Nothing is cached, so callers do not share a drawable and may alter the one they
 * get.
 */
#include "ui/cues/CueIcons.h"
#include "ui/look/SvgDrawable.h"
#include "ui/look/ThemeColours.h"

namespace
{
    // Without a view box the document gets a fixed size of 100 by 100 instead, so a body written
    // for the range 0 to 100 fits either way.
    juce::String svg (const char* viewBox, const char* body)
    {
        return juce::String ("<svg xmlns=\"http://www.w3.org/2000/svg\"")
             + (viewBox != nullptr ? juce::String (" viewBox=\"") + viewBox + "\"" : juce::String (" width=\"100\" height=\"100\""))
             + ">" + body + "</svg>";
    }

    // Bodies that use this box count from 0 to 100 with the origin at the top left; a larger y
    // lies lower.
    const char* const square = "0 0 100 100";

    // The colours carry the type families: blue and green for recalls and routing, orange for MIDI
    // and tempo, pink for mutes and stops.
    juce::String typeIconSvg (int typeId)
    {
        // The case numbers must agree with the type ids of the cues; a type added without a case
        // here shows the question mark.
        switch (typeId)
        {
            // A stroke is centred on its path: 8 wide on edges at 10 and 90, it reaches from 6 to
            // 94 and stays inside the box.
            case 16: return svg (square, "<rect x=\"10\" y=\"10\" width=\"80\" height=\"80\" fill=\"none\" stroke=\"#41aaf7\" stroke-width=\"8\"/>"
                                         "<path d=\"M30 50h40M50 30v40\" stroke=\"#fff\" stroke-width=\"8\"/>");
            // Later elements paint over earlier ones, so the circle, which starts at x = 50,
            // covers part of the block that ends at x = 60.
            case 17: return svg (square, "<rect x=\"10\" y=\"20\" width=\"50\" height=\"60\" fill=\"#41aaf7\"/><circle cx=\"70\" cy=\"50\" r=\"20\" fill=\"#48e87d\"/>");
            case 18: return svg (square, "<rect x=\"10\" y=\"10\" width=\"80\" height=\"80\" rx=\"10\" fill=\"#41aaf7\"/><circle cx=\"50\" cy=\"50\" r=\"22\" fill=\"#48e87d\"/>");
            case 19: return svg (square, "<path d=\"M10 30h50l15 20-15 20H10z\" fill=\"#41aaf7\"/><path d=\"M60 20h30v60H60z\" fill=\"#48e87d\"/>");
            // The id does not change the picture; JUCE's SVG parser hands it to the drawable as
            // its name.
            case 20: return svg (square, "<path id=\"Gain\" d=\"M10 90L90 10v80z\" fill=\"#61acec\"/>");
            case 21: return svg (square, "<path d=\"M10 10h50v80H10z\" fill=\"#48e87d\"/><circle cx=\"72\" cy=\"50\" r=\"18\" fill=\"#41aaf7\"/>");
            case 22: return svg (square, "<path d=\"M30 90L50 10l20 80z\" fill=\"#fca338\"/><path d=\"M50 60l30-35\" stroke=\"#41aaf7\" stroke-width=\"8\"/>");
            case 23: return svg (square, "<circle cx=\"40\" cy=\"50\" r=\"30\" fill=\"#41aaf7\"/><path d=\"M65 35l25 15-25 15z\" fill=\"#fca338\"/>");
            case 24: return svg (square, "<circle cx=\"30\" cy=\"50\" r=\"20\" fill=\"#41aaf7\"/><path d=\"M50 50h40\" stroke=\"#48e87d\" stroke-width=\"10\"/>");
            // The slash follows the disc in the text so that it is painted across it.
            case 25: return svg (square, "<circle cx=\"45\" cy=\"50\" r=\"30\" fill=\"#41aaf7\"/><path d=\"M15 85L85 15\" stroke=\"#ff4295\" stroke-width=\"10\"/>");
            // This box is wider than it is high, as the tag shape needs: its outline runs from 1
            // to 57 and from 1 to 31, which leaves room for the stroke.
            case 26: return svg ("0 0 58 32", "<path d=\"M1 1h40l16 15-16 15H1z\" fill=\"#b3da5c\" stroke=\"#000\" stroke-width=\"1\"/>"
                                              "<path d=\"M8 10h24v12H8z\" fill=\"#225b66\"/>");
            case 27: return svg (nullptr, "<rect x=\"5\" y=\"10\" width=\"90\" height=\"65\" rx=\"15\" fill=\"rgb(210, 213, 216)\" stroke=\"#000\" stroke-width=\"1\"/>"
                                          "<path d=\"M20 35h60M20 50h40\" stroke=\"rgb(34, 91, 102)\" stroke-width=\"6\"/>");
            case 28: return svg ("0 0 59 59", "<rect x=\"5\" y=\"5\" width=\"49\" height=\"49\" fill=\"none\" stroke=\"#61acec\" stroke-width=\"3\"/>"
                                              "<rect x=\"12\" y=\"12\" width=\"15\" height=\"35\" fill=\"#61acec\" stroke=\"#61acec\" stroke-width=\"3\"/>");
            case 29: return svg (square, "<rect x=\"10\" y=\"15\" width=\"35\" height=\"70\" fill=\"#41aaf7\"/><rect x=\"55\" y=\"15\" width=\"35\" height=\"70\" fill=\"#48e87d\"/>");
            case 30: return svg (square, "<rect x=\"10\" y=\"10\" width=\"80\" height=\"80\" fill=\"#41aaf7\"/><circle cx=\"50\" cy=\"50\" r=\"20\" fill=\"#ff4295\"/>");
            // Each t segment mirrors the control point of the one before, so the wave alternates
            // above and below y = 50; it runs from x = 15 to 85, inside the frame.
            case 31: return svg (nullptr, "<rect x=\"8\" y=\"8\" width=\"84\" height=\"84\" rx=\"12\" fill=\"none\" stroke=\"rgb(143, 233, 84)\" stroke-width=\"3\"/>"
                                          "<path d=\"M15 50q10-30 20 0t20 0 20 0 10 0\" fill=\"none\" stroke=\"rgb(143, 233, 84)\" stroke-width=\"2\"/>");
            case 32: return svg (square, "<path id=\"StopAudio\" d=\"M20 20h60v60H20z\" fill=\"#ff4295\"/>");
            // The same triangle as in case 20, with corners (10, 90), (90, 90) and (90, 10); only
            // the colour tells the two icons apart.
            case 33: return svg (square, "<path id=\"Fade\" d=\"M10 90h80V10z\" fill=\"#48e87d\"/>");
            case 34: return svg (square, "<path d=\"M10 20h50v60H10z\" fill=\"#41aaf7\"/><path d=\"M65 35l25 15-25 15z\" fill=\"#48e87d\"/>");
            // The short second stroke, from y = 76 to 82, is the dot of the question mark.
            default: return svg (square, "<circle cx=\"50\" cy=\"50\" r=\"40\" fill=\"none\" stroke=\"#828282\" stroke-width=\"8\"/>"
                                         "<path d=\"M38 38q12-18 24 0t-12 22v8M50 76v6\" fill=\"none\" stroke=\"#828282\" stroke-width=\"8\"/>");
        }
    }

    // Replaces exact black only, in fills and strokes alike, so a part drawn in another colour
    // would keep it. Draw whatever should follow the theme in #000.
    std::unique_ptr<juce::Drawable> inThemeGreen (const juce::String& svgText)
    {
        auto drawable = createDrawableFromSvg (svgText);
        drawable->replaceColour (juce::Colours::black, themeOnGreen);
        return drawable;
    }
}

std::unique_ptr<juce::Drawable> CueIcons::createTypeIcon (int typeId)
{
    // No recolouring here: the black outlines of types 26 and 27 stay black.
    return createDrawableFromSvg (typeIconSvg (typeId));
}

std::unique_ptr<juce::Drawable> CueIcons::createArrow (bool open)
{
    // Open gives the corners (10, 25), (90, 25) and (50, 85), with the tip at the bottom; closed
    // gives (25, 10), (25, 90) and (85, 50), with the tip at the right.
    return createDrawableFromSvg (svg (square, open ? "<path d=\"M10 25h80L50 85z\" fill=\"rgb(210, 213, 216)\" stroke=\"#000\" stroke-width=\"1\"/>"
                                                    : "<path d=\"M25 10v80l60-40z\" fill=\"rgb(210, 213, 216)\" stroke=\"#000\" stroke-width=\"1\"/>"));
}

std::unique_ptr<juce::Drawable> CueIcons::createMidiTriggerIcon()
{
    // The five dots lie on the upper half of a circle of radius 20 or so, from (30, 50) over (50,
    // 30) to (70, 50), like the pins of a MIDI socket.
    return inThemeGreen (svg (square, "<circle cx=\"50\" cy=\"50\" r=\"42\" fill=\"none\" stroke=\"#000\" stroke-width=\"8\"/>"
                                      "<circle cx=\"30\" cy=\"50\" r=\"7\" fill=\"#000\"/><circle cx=\"70\" cy=\"50\" r=\"7\" fill=\"#000\"/>"
                                      "<circle cx=\"50\" cy=\"30\" r=\"7\" fill=\"#000\"/><circle cx=\"36\" cy=\"36\" r=\"7\" fill=\"#000\"/>"
                                      "<circle cx=\"64\" cy=\"36\" r=\"7\" fill=\"#000\"/>"));
}

std::unique_ptr<juce::Drawable> CueIcons::createOscTriggerIcon()
{
    // The anchor centres the word on x = 50, while y = 62 is its baseline, which puts the letters
    // at about mid-height.
    return inThemeGreen (svg (square, "<text x=\"50\" y=\"62\" font-size=\"36\" text-anchor=\"middle\" fill=\"#000\">OSC</text>"));
}

std::unique_ptr<juce::Drawable> CueIcons::createTimecodeTriggerIcon()
{
    // The hands run from (50, 22) through the centre to (68, 62). The last path is left open, but
    // a fill closes it into a triangle.
    return inThemeGreen (svg (square, "<circle cx=\"50\" cy=\"50\" r=\"40\" fill=\"none\" stroke=\"#000\" stroke-width=\"8\"/>"
                                      "<path d=\"M50 22v28l18 12\" fill=\"none\" stroke=\"#000\" stroke-width=\"8\"/><path d=\"M80 10v20H60\" fill=\"#000\"/>"));
}

std::unique_ptr<juce::Drawable> CueIcons::createWaitIcon()
{
    // Written in light grey and not passed through inThemeGreen, which sets it apart from the
    // similar timecode clock.
    return createDrawableFromSvg (svg (square, "<circle cx=\"50\" cy=\"50\" r=\"38\" fill=\"none\" stroke=\"#d2d5d8\" stroke-width=\"8\"/>"
                                               "<path d=\"M50 25v25l16 10\" fill=\"none\" stroke=\"#d2d5d8\" stroke-width=\"8\"/>"
                                               "<path d=\"M78 8l6 24-24-4z\" fill=\"#d2d5d8\"/>"));
}

std::unique_ptr<juce::Drawable> CueIcons::createFadeIcon()
{
    return createDrawableFromSvg (svg (square, "<path d=\"M10 85L90 15v70z\" fill=\"#48e87d\"/>"));
}
