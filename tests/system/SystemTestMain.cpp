#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // The tests decode screenshots and wait on the driver's connection; they open no window themselves.
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
