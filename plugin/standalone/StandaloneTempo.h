#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>

namespace corvane
{

/** The standalone program's tempo, told to the plug-in as a host's play head
    tells it: the tempo the player set (20..300 BPM), or, while a MIDI input
    sends MIDI clock, the clock's tempo (24 ticks a quarter note), fitted over
    the last four quarter notes and held, to a tenth of a BPM, until it moves by
    more than a quarter of a BPM, so that a clock's jitter does not wobble the
    delay or the arpeggiator.
    Half a second without a tick and the set tempo is back in force.

    Threads: the set tempo from the message thread; ticks from the MIDI input's
    thread (as the device manager's MIDI callback); getPosition from the audio
    thread. None of them locks or allocates. */
class StandaloneTempo final : public juce::AudioPlayHead, public juce::MidiInputCallback
{
public:
    static constexpr double lowestBpm = 20.0, highestBpm = 300.0, defaultBpm = 120.0;
    /** How long without a tick before the clock no longer counts, in seconds. */
    static constexpr double clockTimeoutSeconds = 0.5;

    /** The player's tempo in BPM, held to 20..300. Message thread. */
    void setBpm(double bpm) noexcept;
    double getSetBpm() const noexcept { return setTempo.load(std::memory_order_relaxed); }

    struct InForce
    {
        double bpm = defaultBpm;
        bool fromClock = false;
    };
    /** The tempo the plug-in gets now, and whether it is the clock's. Any thread. */
    InForce inForce() const noexcept;

    /** MIDI clock ticks (0xF8), by their time stamps (seconds, as JUCE's MIDI
        inputs stamp them); every other message is left to the plug-in. */
    void handleIncomingMidiMessage(juce::MidiInput* source, const juce::MidiMessage& message) override;

    juce::Optional<PositionInfo> getPosition() const override;

private:
    static double nowSeconds() noexcept;
    void tick(double seconds) noexcept;

    std::atomic<double> setTempo{ defaultBpm };
    std::atomic<double> clockTempo{ 0.0 };       // 0 until a clock has run a quarter note
    std::atomic<double> lastTickSeconds{ -1.0 }; // time stamp of the last tick, -1 before any

    // The MIDI input's thread only.
    static constexpr int window = 96; // ticks fitted: four quarter notes
    std::array<double, window> ticks{};
    int count = 0, next = 0;
};

} // namespace corvane
