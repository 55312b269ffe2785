// The standalone program's tempo, as the plug-in hears it: the tempo set in
// its Options, or a MIDI input's clock (at the point where the standalone's
// MIDI input arrives), measured in the arpeggiator's steps in the sound.

#include "plugin/standalone/StandaloneTempo.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <random>

namespace corvane::test
{
namespace
{

constexpr double rate = 48000.0;

double nowSeconds() { return juce::Time::getMillisecondCounterHiRes() * 0.001; }

/** MIDI clock ticks at a tempo, each late or early by up to jitter seconds,
    the last one stamped at `last`, as a MIDI input stamps them. */
void sendClock(StandaloneTempo& tempo, double bpm, int ticks, double last, double jitter, unsigned seed = 7)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> offset(-jitter, jitter);
    const double period = 60.0 / bpm / 24.0;
    for (int i = 0; i < ticks; ++i)
    {
        auto tick = juce::MidiMessage::midiClock();
        tick.setTimeStamp(last - (ticks - 1 - i) * period + (i < ticks - 1 ? offset(random) : 0.0));
        tempo.handleIncomingMidiMessage(nullptr, tick);
    }
}

/** The mean distance between the arpeggiator's notes, in samples, over two
    seconds of a held key: one sine, steps sounding half their length, no
    release, no effects. */
double meanStepSamples(juce::AudioPlayHead& head)
{
    Harness h(rate);
    for (const auto& [id, value] : std::initializer_list<std::pair<const char*, float>>{ { "osc1Wave", 3.0f },
                                                                                         { "osc2Level", 0.0f },
                                                                                         { "subLevel", 0.0f },
                                                                                         { "noiseLevel", 0.0f },
                                                                                         { "cutoff", 20000.0f },
                                                                                         { "drift", 0.0f },
                                                                                         { "ampA", 0.001f },
                                                                                         { "ampR", 0.001f },
                                                                                         { "arpOn", 1.0f },
                                                                                         { "bypass", 1.0f } })
        setParam(*h.processor, id, value);
    for (int k = 0; k < 16; ++k)
        setParam(*h.processor, idOf(stepParam(k)), 0.5f);
    h.processor->setPlayHead(&head);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 0);
    const auto audio = h.render(static_cast<int>(2.0 * rate), midi);
    h.processor->setPlayHead(nullptr);

    // Onsets: the first loud sample after at least 500 of silence.
    std::vector<int> onsets;
    int quiet = 0;
    bool armed = true;
    const float* left = audio.getReadPointer(0);
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        const float level = std::abs(left[i]);
        if (level > 0.005f && armed)
        {
            onsets.push_back(i);
            armed = false;
        }
        quiet = level < 1.0e-4f ? quiet + 1 : 0;
        armed = armed || quiet >= 500;
    }
    if (onsets.size() < 3)
        return 0.0;
    return static_cast<double>(onsets.back() - onsets.front()) / static_cast<double>(onsets.size() - 1);
}

/** A sixteenth at a tempo, in samples (a step lasts whole samples). */
double sixteenth(double bpm) { return std::ceil(60.0 / bpm / 4.0 * rate); }

TEST(StandaloneTempo, TheSetTempoIsWhatThePlugInPlaysAt)
{
    const struct
    {
        double set, expected;
    } rows[] = { { 90.0, 90.0 }, { 120.0, 120.0 }, { 300.0, 300.0 }, { 400.0, 300.0 }, { 5.0, 20.0 } };
    for (const auto& row : rows)
    {
        StandaloneTempo tempo;
        tempo.setBpm(row.set);
        EXPECT_EQ(tempo.inForce().bpm, row.expected);
        EXPECT_FALSE(tempo.inForce().fromClock);
        if (row.expected <= 120.0)
        {
            EXPECT_NEAR(meanStepSamples(tempo), sixteenth(row.expected), 0.005 * sixteenth(row.expected)) << row.set;
        }
    }
}

TEST(StandaloneTempo, AMidiClockWithJitterSetsTheTempoSteadily)
{
    StandaloneTempo tempo;
    tempo.setBpm(90.0);
    // Ticks one at a time, as they arrive: after the first quarter note the
    // tempo in force is the clock's and stays put, however each tick wobbles.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> jitter(-0.001, 0.001);
    const double period = 60.0 / 140.0 / 24.0, start = nowSeconds();
    std::vector<double> reported;
    for (int i = 0; i < 400; ++i)
    {
        auto tick = juce::MidiMessage::midiClock();
        tick.setTimeStamp(start + i * period + jitter(random));
        tempo.handleIncomingMidiMessage(nullptr, tick);
        if (i >= 96)
            reported.push_back(tempo.inForce().bpm);
    }
    const auto [low, high] = std::minmax_element(reported.begin(), reported.end());
    EXPECT_GE(*low, 139.7);
    EXPECT_LE(*high, 140.3);
    EXPECT_LE(std::unique(reported.begin(), reported.end()) - reported.begin(), 3) << "the tempo wobbles";

    // Heard in the steps, with the clock running (its last tick stamped just now).
    StandaloneTempo clocked;
    clocked.setBpm(90.0);
    sendClock(clocked, 140.0, 200, nowSeconds() + 30.0, 0.001);
    ASSERT_TRUE(clocked.inForce().fromClock);
    EXPECT_NEAR(clocked.inForce().bpm, 140.0, 0.3);
    EXPECT_NEAR(meanStepSamples(clocked), sixteenth(140.0), 0.005 * sixteenth(140.0));
}

TEST(StandaloneTempo, WhenTheClockStopsTheSetTempoIsBack)
{
    StandaloneTempo tempo;
    tempo.setBpm(90.0);
    sendClock(tempo, 140.0, 100, nowSeconds() - StandaloneTempo::clockTimeoutSeconds - 0.1, 0.0);
    EXPECT_FALSE(tempo.inForce().fromClock);
    EXPECT_EQ(tempo.inForce().bpm, 90.0);
    EXPECT_NEAR(meanStepSamples(tempo), sixteenth(90.0), 0.005 * sixteenth(90.0));

    // A clock that starts again after a pause is measured afresh: its first
    // ticks do not count the pause as a slow tick.
    sendClock(tempo, 100.0, 30, nowSeconds() + 30.0, 0.0);
    EXPECT_TRUE(tempo.inForce().fromClock);
    EXPECT_NEAR(tempo.inForce().bpm, 100.0, 0.1);
    // Other messages are the plug-in's, not the clock's.
    tempo.handleIncomingMidiMessage(nullptr, juce::MidiMessage::noteOn(1, 60, 1.0f));
    EXPECT_NEAR(tempo.inForce().bpm, 100.0, 0.1);
}

} // namespace
} // namespace corvane::test
