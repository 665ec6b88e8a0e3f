#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/JackMetadataStore.h"

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // The program under test opens JACK beside the JACK tests' servers, whose stops can leave the store broken.
    velmora::test::JackMetadataStore::removeTheUsersStoreIfBroken();

    // The tests decode screenshots and wait on the driver's connection; they open no window themselves.
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
