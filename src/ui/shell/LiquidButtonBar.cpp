#include "ui/shell/LiquidButtonBar.h"

LiquidButtonBar::LiquidButtonBar() = default;
LiquidButtonBar::~LiquidButtonBar() = default;

void LiquidButtonBar::resized()
{
    const auto count = getNumChildComponents();

    if (count == 0)
        return;

    const auto slot = (getWidth() - leftMargin - rightMargin) / count;

    for (int i = 0; i < count; ++i)
        getChildComponent (i)->setBounds (gap / 2 + leftMargin + i * slot, topMargin,
                                          slot - gap, getHeight() - topMargin - bottomMargin);
}

void LiquidButtonBar::childrenChanged()
{
    // Buttons added after the bar got its size take their share at once.
    resized();
}
