// Counts heap allocations made by the calling thread while processBlock runs.
// operator new and the C allocation functions are replaced for this binary,
// except under AddressSanitizer or ThreadSanitizer, which own the allocator
// (the tests skip there).

#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Sanitizer builds supply their own malloc family, so the replacements below are compiled out and
// allocatorReplaced is false.
# define CORVANE_SANITIZER_ALLOCATOR 1
#endif

#if defined(CORVANE_SANITIZER_ALLOCATOR)
constexpr bool allocatorReplaced = false;
#else
constexpr bool allocatorReplaced = true;
// The C library's underlying allocators. The replacements forward to them because calling malloc
// from inside malloc would recurse.
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);
#endif

namespace
{
// thread_local, so only the thread inside a CountAllocations scope counts. Allocations by other
// threads during processBlock are ignored.
thread_local bool counting = false;
// Atomic because any thread can reach noteAllocation. It is reset before a counted run and read
// with load() after the scope ends.
std::atomic<int> allocations{ 0 };

// Unused in sanitizer builds, where nothing calls it.
[[maybe_unused]] void noteAllocation()
{
    if (counting)
        allocations.fetch_add(1, std::memory_order_relaxed);
}

struct CountAllocations
{
    CountAllocations() { counting = true; }
    ~CountAllocations() { counting = false; }
};
} // namespace

#if !defined(CORVANE_SANITIZER_ALLOCATOR)
extern "C" void* malloc(size_t size)
{
    noteAllocation();
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* pointer, size_t size)
{
    noteAllocation();
    return __libc_realloc(pointer, size);
}
// Releases are not counted; only acquisitions are.
extern "C" void free(void* pointer) { __libc_free(pointer); }

void* operator new(size_t size)
{
    noteAllocation();
    // A zero-byte request is raised to one byte so new returns a usable non-null pointer. A failed
    // allocation throws bad_alloc, as operator new must.
    if (void* p = __libc_malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
// Array new goes through the single-object form, so it is counted once.
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t) noexcept { __libc_free(p); }
#endif

using namespace corvane::test;

namespace
{
/** A busy patch: every switch that adds work on, notes, controllers and tempo. */
void makeBusy(CorvaneAudioProcessor& p)
{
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
    // 24 note-ons cycle through channels 1 to 16 with notes 36 to 105 in steps of 3, at offsets
    // (i*7) mod blockSize. With blockSize 1 every one lands on sample 0; with 64, i = 10 lands on
    // 70 % 64 = 6.
    for (int i = 0; i < 24; ++i)
        midi.addEvent(juce::MidiMessage::noteOn(1 + i % 16, 36 + i * 3, 0.8f), (i * 7) % blockSize);
    // A note-off on the last sample makes the release path run too.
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
            // Prepared for 4096-sample blocks, the largest size tested.
            Harness h(48000.0, 4096);
            makeBusy(*h.processor);
            setParam(*h.processor, "arpOn", arp ? 1.0f : 0.0f);
            TempoPlayHead head(140.0);
            h.processor->setPlayHead(&head);

            juce::AudioBuffer<float> buffer(2, blockSize);
            std::vector<juce::MidiBuffer> midi;
            // 40 blocks: busy MIDI in blocks 0, 10, 20 and 30, empty elsewhere, so both note
            // starts and steady running are measured.
            for (int b = 0; b < 40; ++b)
                midi.push_back(b % 10 == 0 ? busyMidi(blockSize) : juce::MidiBuffer{});
            midi[25].addEvent(juce::MidiMessage::allNotesOff(1), 0);
            for (auto& m : midi)
                m.ensureSize(4096); // the host owns the MIDI buffer; its growth is not ours

            // The counter is reset after setup, so the harness, buffer and MIDI construction don't
            // count.
            allocations = 0;
            for (auto& m : midi)
            {
                // A scope per block means only processBlock itself runs while counting.
                const CountAllocations scope;
                h.processor->processBlock(buffer, m);
            }
            EXPECT_EQ(allocations.load(), 0) << "block size " << blockSize << (arp ? " with arpeggiator" : "");
        }
    }
}

// A check on the counter itself: one new and one malloc must give 2, while delete and free add
// nothing.
TEST(RealtimeSafety, AllocationCounterSeesAllocations)
{
    if (!allocatorReplaced)
        GTEST_SKIP() << "the sanitizer owns the allocator";
    allocations = 0;
    {
        const CountAllocations scope;
        auto* p = new int(3);
        delete p;
        void* q = std::malloc(16);
        std::free(q);
    }
    EXPECT_EQ(allocations.load(), 2);
}

TEST(RealtimeSafety, NoAllocationAfterASampleRateChange)
{
    if (!allocatorReplaced)
        GTEST_SKIP() << "the sanitizer owns the allocator";
    Harness h(44100.0, 512);
    makeBusy(*h.processor);
    for (const double rate : { 96000.0, 48000.0, 44100.0 })
    {
        // prepareToPlay runs outside any counting scope, so it may allocate. Only the 20 blocks
        // after it are checked.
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
