// Heap allocations made by the audio thread's calls, counted.

#include "support/AllocationCounter.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace corvane;
using namespace corvane::test;

namespace
{
/** A busy patch: every switch that adds work on, notes, controllers and tempo. */
void makeBusy(CorvaneAudioProcessor& p)
{
    // Each pair goes through setParam before any counting, so the counted blocks run with the
    // vintage stage, unison, noise, all four effects, the gate and both LFOs at work.
    const std::pair<const char*, float> settings[] = {
        { "vintage", 1.0f },  { "unison", 7.0f },    { "noiseLevel", 0.5f }, { "chorusMix", 0.5f }, { "phaserMix", 0.5f },
        { "delayMix", 0.5f }, { "reverbMix", 0.5f }, { "gateOn", 1.0f },     { "lfo1Depth", 0.5f }, { "lfo2Depth", 0.5f },
    };
    for (const auto& [id, value] : settings)
        setParam(p, id, value);
}

juce::MidiBuffer busyMidi(int blockSize)
{
    juce::MidiBuffer midi;
    // 24 note-ons on channels cycling 1 to 16, keys 36 to 105 in steps of 3, at (i * 7) %
    // blockSize: in a block of 64 note 10 lands at 70 % 64 = 6, and in a block of 1 every note
    // lands on sample 0.
    for (int i = 0; i < 24; ++i)
        midi.addEvent(juce::MidiMessage::noteOn(1 + i % 16, 36 + i * 3, 0.8f), (i * 7) % blockSize);
    // A release inside the same block as the presses.
    midi.addEvent(juce::MidiMessage::noteOff(1, 36), blockSize - 1);
    return midi;
}
} // namespace

TEST(RealtimeSafety, ProcessBlockNeverAllocates)
{
    if (!allocatorReplaced)
        GTEST_SKIP() << "the sanitizer owns the allocator";
    for (const bool arp : { false, true })
    {
        for (const int blockSize : { 1, 64, 512, 4096 })
        {
            // Prepared for 4096 samples, the largest block size looped over, so no block here
            // exceeds what prepareToPlay was told.
            Harness h(48000.0, 4096);
            makeBusy(*h.processor);
            setParam(*h.processor, "arpOn", arp ? 1.0f : 0.0f);
            TempoPlayHead head(140.0);
            h.processor->setPlayHead(&head);

            juce::AudioBuffer<float> buffer(2, blockSize);
            std::vector<juce::MidiBuffer> midi;
            // Busy MIDI in blocks 0, 10, 20 and 30; the empty blocks between keep the voices and
            // effect tails running.
            for (int b = 0; b < 40; ++b)
                midi.push_back(b % 10 == 0 ? busyMidi(blockSize) : juce::MidiBuffer{});
            midi[25].addEvent(juce::MidiMessage::allNotesOff(1), 0);
            for (auto& m : midi)
                m.ensureSize(4096); // the host owns the MIDI buffer; its growth is not ours

            // Zeroed after setup, so the harness, buffers and MIDI building are not counted.
            allocations = 0;
            for (auto& m : midi)
            {
                // Counting covers only processBlock; the loop's own work stays outside the scope.
                const CountAllocations scope;
                h.processor->processBlock(buffer, m);
            }
            EXPECT_EQ(allocations.load(), 0) << "block size " << blockSize << (arp ? " with arpeggiator" : "");
        }
    }
}

TEST(RealtimeSafety, ResetNeverAllocates)
{
    if (!allocatorReplaced)
        GTEST_SKIP() << "the sanitizer owns the allocator";
    Harness h(48000.0, 512);
    makeBusy(*h.processor);
    juce::AudioBuffer<float> buffer(2, 512);
    auto midi = busyMidi(512);
    // One busy block first, so reset meets held notes, sounding voices and filled effect state.
    h.processor->processBlock(buffer, midi);
    allocations = 0;
    {
        const CountAllocations scope;
        h.processor->reset();
    }
    EXPECT_EQ(allocations.load(), 0);
}

TEST(RealtimeSafety, CounterSeesAllocationsAndLocks)
{
    if (!allocatorReplaced)
        GTEST_SKIP() << "the sanitizer owns the allocator";
    // Five allocating calls follow (new, malloc, aligned new, aligned_alloc, posix_memalign); the
    // matching deletes and frees are not counted, hence 5.
    allocations = 0;
    {
        const CountAllocations scope;
        auto* p = new int(3);
        delete p;
        void* q = std::malloc(16);
        std::free(q);
        // The over-aligned forms (the engine has alignas(64) types).
        struct alignas(64) Lane
        {
            float values[16];
        };
        auto* lane = new Lane();
        delete lane;
        void* r = std::aligned_alloc(64, 128);
        std::free(r);
        void* s = nullptr;
        EXPECT_EQ(posix_memalign(&s, 64, 128), 0);
        std::free(s);
    }
    EXPECT_EQ(allocations.load(), 5);
    locks = 0;
    {
        // The mutex is built outside the counting scope, so only the lock_guard's lock is counted,
        // giving 1.
        std::mutex m;
        const CountAllocations scope;
        const std::lock_guard<std::mutex> guard(m);
    }
    EXPECT_EQ(locks.load(), 1);
}

TEST(RealtimeSafety, NoAllocationAfterASampleRateChange)
{
    if (!allocatorReplaced)
        GTEST_SKIP() << "the sanitizer owns the allocator";
    Harness h(44100.0, 512);
    makeBusy(*h.processor);
    for (const double rate : { 96000.0, 48000.0, 44100.0 })
    {
        // The rate change itself is not counted; only the 20 blocks after it must not allocate.
        h.processor->prepareToPlay(rate, 512);
        juce::AudioBuffer<float> buffer(2, 512);
        auto midi = busyMidi(512);
        midi.ensureSize(4096);
        allocations = 0;
        for (int b = 0; b < 20; ++b)
        {
            const CountAllocations scope;
            h.processor->processBlock(buffer, midi);
        }
        EXPECT_EQ(allocations.load(), 0) << rate;
    }
}
