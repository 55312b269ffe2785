#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// JUCE objects such as the parameter state need a message manager.
int main(int argc, char** argv)
{
    // No test draws on the caller's display: the GUI tests start one of their
    // own (support/PrivateDisplay.h); the others see a display no server runs
    // on, so that they run without one (JUCE, finding DISPLAY empty, would try
    // ":0", which may be a desktop or another test's display).
    setenv("DISPLAY", ":65535", 1);
    ::testing::InitGoogleTest(&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
