/*
 * Checks the built-in power symbol as text and as a drawable, and that unusable text yields a null
 * pointer.
 */
#include <gtest/gtest.h>

#include "ui/look/SvgDrawable.h"

namespace
{
    // Searches depth first, starting with the root itself, and returns the first match or null.
    juce::Component* findById (juce::Component& root, const juce::String& id)
    {
        if (root.getComponentID() == id)
            return &root;

        for (auto* child : root.getChildren())
            if (auto* found = findById (*child, id))
                return found;

        return nullptr;
    }
}

TEST (SvgDrawable, ThePowerSymbolIsOneDocumentOnAHundredUnitViewBoxWithItsNamedArc)
{
    // The view box is read from the XML, apart from the drawable made from the same text below.
    const auto document = juce::parseXML (powerSymbolSvg);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getStringAttribute ("viewBox"), "0 0 100 100");

    auto drawable = createDrawableFromSvg (powerSymbolSvg);
    ASSERT_NE (drawable, nullptr);

    auto* arc = findById (*drawable, "PowerSymbol");
    ASSERT_NE (arc, nullptr);

    // The arc and the bar stay inside the view box, stroke width included.
    const auto bounds = drawable->getDrawableBounds();
    EXPECT_FALSE (bounds.isEmpty());
    // Bounds that just touch the view box's edge still count as contained.
    EXPECT_TRUE (juce::Rectangle<float> (0.0f, 0.0f, 100.0f, 100.0f).contains (bounds)) << bounds.toString();
}

TEST (SvgDrawable, AnEmptyOrUnreadableTextGivesNoDrawable)
{
    for (auto* text : { "", "not svg" })
        EXPECT_EQ (createDrawableFromSvg (text), nullptr) << text;
}
