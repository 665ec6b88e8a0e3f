#pragma once

#include "ui/shell/FlatButton.h"

/**
    The content of the "About" dialog: the product name with its version, the version with the build
    date and a short description of the machine, credits, a trademark notice and an "Ok" button that
    closes the dialog. Keeps no state; message thread only.
*/
class AboutBox  : public juce::Component,
                  public juce::Button::Listener
{
public:
    AboutBox();
    ~AboutBox() override;

    /** Opens the "About" dialog without waiting, centred around the component (on the screen without
        one); the dialog owns a new about box and deletes itself when closed. */
    static juce::DialogWindow* launchAsync (juce::Component* centreAround = nullptr);

    /** "2026.3.0 - 64 bit Compiled 8 Oct 2026 - 8 Cores, 16GB Ram" for the given build date,
        number of logical processors and physical memory in mebibytes. */
    static juce::String getVersionText (const juce::String& buildDate, int numLogicalCpus, int memoryMegabytes);

    void paint (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override;

private:
    void setUpLabel (juce::Label&, float fontHeight, juce::Justification, juce::Rectangle<int> bounds);

    juce::Label labelAppName { "labelAppName" };
    juce::Label labelVersion { "labelVersion" };
    juce::Label labelCredits { "labelCredits" };
    juce::Label labelTrademarks { "labelTrademarks" };
    FlatButton btnOk { "btnOk", "Ok", {} };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutBox)
};
