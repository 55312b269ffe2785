#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// JUCE objects such as the parameter state need a message manager.
int main(int argc, char** argv)
{
    // No test draws on the caller's display: the GUI tests start one of their
    // own (support/PrivateDisplay.h).
    unsetenv("DISPLAY");
    ::testing::InitGoogleTest(&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
