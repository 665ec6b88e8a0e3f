#pragma once

#include "ui/shell/FlatButton.h"

/**
    One cell of the view-set grid: a flat button for one view set, named "button", with the set's name
    as text and its number as corner text, lit while the set is current. Dragging it starts the grid's
    re-order drag.
*/
class ViewSetGridButton  : public FlatButton
{
public:
    explicit ViewSetGridButton (int viewSetId);
    ~ViewSetGridButton() override;

    const int viewSetId;

    /** What the view-set bar's buttons share with the grid's: name, tooltip and the current set's
        colour. */
    static void setUpAsViewSetButton (FlatButton&);

    /** Shows the button's place in the list (from 0) as the set's number in its corner; the test-id,
        the prefix and that number, lets the end-to-end tests tell the buttons apart. */
    static void showPosition (FlatButton&, int index, const juce::String& testIdPrefix);

    void mouseDrag (const juce::MouseEvent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewSetGridButton)
};
