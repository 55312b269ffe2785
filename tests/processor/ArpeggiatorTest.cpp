#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace corvane;
using namespace corvane::test;

namespace
{
struct NoteEvent
{
    int sample;
    int note;
    bool on;
    float velocity;
    bool operator==(const NoteEvent& other) const
    {
        return sample == other.sample && note == other.note && on == other.on && velocity == other.velocity;
    }
};

std::ostream& operator<<(std::ostream& os, const NoteEvent& e)
{
    return os << (e.on ? "on " : "off ") << e.note << " @" << e.sample << " velocity " << e.velocity;
}

/** Runs the processor one sample per block and records the note starts and
    releases the engine receives, read from its voices. */
struct ArpRecorder
{
    explicit ArpRecorder(double sampleRate = 48000.0) : h(sampleRate)
    {
        setParam(*h.processor, "arpOn", 1.0f);
        setParam(*h.processor, "ampR", 0.001f);
    }

    void run(int samples, const std::multimap<int, juce::MidiMessage>& midi = {}, const std::function<void(int)>& atSample = {})
    {
        for (int i = 0; i < samples; ++i, ++now)
        {
            if (atSample)
                atSample(now);
            juce::MidiBuffer block;
            const auto range = midi.equal_range(now);
            for (auto it = range.first; it != range.second; ++it)
                block.addEvent(it->second, 0);
            h.run(1, block);
            const auto& engine = Internals::engine(*h.processor);
            for (int v = 0; v < SynthEngine::numVoices; ++v)
            {
                const auto& voice = Internals::voice(engine, v);
                auto& seen = voices[static_cast<size_t>(v)];
                if (Internals::voiceAge(voice) != seen.age)
                {
                    if (seen.held)
                        events.push_back({ now, seen.note, false, 0.0f });
                    events.push_back({ now, voice.getNote(), true, voice.getVelocity() });
                }
                else if (seen.held && !voice.isKeyHeld())
                {
                    events.push_back({ now, seen.note, false, 0.0f });
                }
                seen = { Internals::voiceAge(voice), voice.getNote(), voice.isKeyHeld() };
            }
        }
    }

    std::vector<int> startedNotes() const
    {
        std::vector<int> notes;
        for (const auto& e : events)
            if (e.on)
                notes.push_back(e.note);
        return notes;
    }

    int heldVoices() const
    {
        int count = 0;
        for (const auto& seen : voices)
            count += seen.held ? 1 : 0;
        return count;
    }

    struct Seen
    {
        uint64_t age = 0;
        int note = -1;
        bool held = false;
    };

    Harness h;
    int now = 0;
    std::array<Seen, 16> voices{};
    std::vector<NoteEvent> events;
};

std::multimap<int, juce::MidiMessage> press(std::initializer_list<int> notes, int at = 0, float velocity = 1.0f)
{
    std::multimap<int, juce::MidiMessage> midi;
    for (int n : notes)
        midi.emplace(at, juce::MidiMessage::noteOn(1, n, velocity));
    return midi;
}
} // namespace

TEST(Arpeggiator, ModeSequences)
{
    const struct
    {
        int mode;
        std::initializer_list<int> held;
        std::vector<int> expected;
    } cases[] = {
        { 0, { 60, 64, 67 }, { 60, 64, 67, 60, 64 } },
        { 1, { 60, 64, 67 }, { 67, 64, 60, 67, 64 } },
        { 2, { 60, 64, 67, 72 }, { 60, 64, 67, 72, 67, 64, 60, 64, 67 } },
        { 2, { 60 }, { 60, 60, 60 } },
        { 3, { 60, 64, 67 }, { 64, 67, 64 } },
    };
    for (const auto& c : cases)
    {
        ArpRecorder r;
        setParam(*r.h.processor, "arpMode", static_cast<float>(c.mode));
        r.run(static_cast<int>(c.expected.size()) * 6000 - 100, press(c.held));
        EXPECT_EQ(r.startedNotes(), c.expected) << "mode " << c.mode;
    }
}

TEST(Arpeggiator, StepTimingAndNoteLength)
{
    // 120 BPM, 1/16: S = 0.125 s of samples. A step lasts the whole number of
    // samples not below S; a step's note is released at the first sample past
    // its level's share of S: level 0.75 (the default) part-way, level 0 on the
    // step's second sample, level 1 only by the next step. Velocity 64 of 127.
    const float v = 64.0f / 127.0f;
    const struct
    {
        const char* label;
        double rate;
        float level; // every step's; below 0: the default
        std::initializer_list<int> keys;
        int samples;
        std::vector<NoteEvent> expected;
    } rows[] = {
        { "level 0.75",
          44100.0,
          -1.0f,
          { 60, 64 },
          11027,
          { { 0, 60, true, v }, { 4135, 60, false, 0 }, { 5513, 64, true, v }, { 9648, 64, false, 0 }, { 11026, 60, true, v } } },
        { "level 0.75",
          48000.0,
          -1.0f,
          { 60, 64 },
          12001,
          { { 0, 60, true, v },
            { 4501, 60, false, 0 },
            { 6000, 64, true, v },
            { 10501, 64, false, 0 },
            { 12000, 60, true, v } } },
        { "level 0.75",
          96000.0,
          -1.0f,
          { 60, 64 },
          24001,
          { { 0, 60, true, v },
            { 9001, 60, false, 0 },
            { 12000, 64, true, v },
            { 21001, 64, false, 0 },
            { 24000, 60, true, v } } },
        { "level 0.75",
          192000.0,
          -1.0f,
          { 60, 64 },
          48001,
          { { 0, 60, true, v },
            { 18001, 60, false, 0 },
            { 24000, 64, true, v },
            { 42001, 64, false, 0 },
            { 48000, 60, true, v } } },
        { "level 0",
          48000.0,
          0.0f,
          { 60 },
          6002,
          { { 0, 60, true, v }, { 1, 60, false, 0 }, { 6000, 60, true, v }, { 6001, 60, false, 0 } } },
        { "level 1", 48000.0, 1.0f, { 60, 62 }, 6001, { { 0, 60, true, v }, { 6000, 60, false, 0 }, { 6000, 62, true, v } } },
    };
    for (const auto& row : rows)
    {
        ArpRecorder r(row.rate);
        if (row.level >= 0.0f)
            for (int k = 0; k < 16; ++k)
                setParam(*r.h.processor, idOf(stepParam(k)), row.level);
        r.run(row.samples, press(row.keys, 0, 0.5f));
        EXPECT_EQ(r.events, row.expected) << row.label << " at " << row.rate << " Hz";
    }
}

TEST(Arpeggiator, StepsRunSilentlyWithoutNotes)
{
    ArpRecorder r;
    r.run(9000, press({ 64 }, 3000));
    ASSERT_FALSE(r.events.empty());
    EXPECT_EQ(r.events.front(), (NoteEvent{ 6000, 64, true, 1.0f })); // the next step boundary, not at once
    EXPECT_EQ(Internals::stepIndex(Internals::arpeggiator(*r.h.processor)), 1);
}

TEST(Arpeggiator, ChordPlaysEveryHeldNoteWithItsVelocity)
{
    ArpRecorder r;
    setParam(*r.h.processor, "arpMode", 4.0f);
    auto midi = press({ 60 }, 0, 0.5f);
    midi.emplace(0, juce::MidiMessage::noteOn(1, 64, 1.0f));
    midi.emplace(0, juce::MidiMessage::noteOn(1, 67, static_cast<juce::uint8>(32)));
    r.run(6001, midi);
    std::map<int, float> velocities;
    int ons = 0, offs = 0;
    for (const auto& e : r.events)
    {
        if (e.on && e.sample == 0)
            velocities[e.note] = e.velocity;
        if (e.on && e.sample == 6000)
            ++ons;
        if (!e.on && e.sample == 4501)
            ++offs;
    }
    EXPECT_EQ(velocities, (std::map<int, float>{ { 60, 64.0f / 127.0f }, { 64, 1.0f }, { 67, 32.0f / 127.0f } }));
    EXPECT_EQ(offs, 3);
    EXPECT_EQ(ons, 3);
}

TEST(Arpeggiator, LatchKeepsNotesUntilAllNotesOff)
{
    ArpRecorder r;
    setParam(*r.h.processor, "arpLatch", 1.0f);
    std::multimap<int, juce::MidiMessage> midi;
    midi.emplace(0, juce::MidiMessage::noteOn(1, 60, 1.0f));
    midi.emplace(100, juce::MidiMessage::noteOff(1, 60));
    midi.emplace(200, juce::MidiMessage::noteOn(1, 64, 1.0f));
    midi.emplace(300, juce::MidiMessage::noteOff(1, 64));
    midi.emplace(18100, juce::MidiMessage::controllerEvent(5, 123, 0));
    r.run(30000, midi);
    EXPECT_EQ(r.startedNotes(), (std::vector<int>{ 60, 64, 60, 64 })); // steps at 0, 6000, 12000, 18000
    EXPECT_EQ(r.heldVoices(), 0);
}

TEST(Arpeggiator, PrepareForgetsLatchedNotesAndRestartsTheCounter)
{
    ArpRecorder r;
    setParam(*r.h.processor, "arpLatch", 1.0f);
    std::multimap<int, juce::MidiMessage> midi;
    midi.emplace(0, juce::MidiMessage::noteOn(1, 60, 1.0f));
    midi.emplace(10, juce::MidiMessage::noteOff(1, 60));
    r.run(7000, midi);
    r.h.processor->prepareToPlay(48000.0, 512);
    EXPECT_EQ(Internals::stepIndex(Internals::arpeggiator(*r.h.processor)), 0);
    const auto before = r.startedNotes().size();
    r.run(13000);
    EXPECT_EQ(r.startedNotes().size(), before); // nothing latched any more
}

TEST(Arpeggiator, StepLengthFollowsTempoAndRateFromTheNextBlock)
{
    ArpRecorder triplet; // "1/8T" at 120 BPM: S = 8000.0002, so steps of 8001 samples
    setParam(*triplet.h.processor, "arpRate", 5.0f);
    triplet.run(16003, press({ 60 }));
    std::vector<int> starts;
    for (const auto& e : triplet.events)
        if (e.on)
            starts.push_back(e.sample);
    EXPECT_EQ(starts, (std::vector<int>{ 0, 8001, 16002 }));

    // A tempo change mid-step leaves the running step at its length.
    ArpRecorder tempo;
    TempoPlayHead head(120.0);
    tempo.h.processor->setPlayHead(&head);
    tempo.run(18001, press({ 60 }),
              [&](int sample)
              {
                  if (sample == 3000)
                      head.bpm = 60.0;
              });
    starts.clear();
    for (const auto& e : tempo.events)
        if (e.on)
            starts.push_back(e.sample);
    EXPECT_EQ(starts, (std::vector<int>{ 0, 6000, 18000 }));
}

TEST(Arpeggiator, NoStuckNotes)
{
    // A chord key let go between release points still gets its note-off.
    {
        ArpRecorder r;
        setParam(*r.h.processor, "arpMode", 4.0f);
        auto midi = press({ 60, 64, 67 });
        midi.emplace(1000, juce::MidiMessage::noteOff(1, 64));
        r.run(4600, midi);
        EXPECT_EQ(r.heldVoices(), 0);
    }
    // Switching the arpeggiator off releases the note it started.
    {
        ArpRecorder r;
        r.run(2000, press({ 60 }),
              [&](int sample)
              {
                  if (sample == 1000)
                      setParam(*r.h.processor, "arpOn", 0.0f);
              });
        EXPECT_EQ(r.heldVoices(), 0);
        EXPECT_EQ(Internals::lastNote(Internals::arpeggiator(*r.h.processor)), -1);
    }
    // Chord to a single-note mode while the chord sounds (level 1: held to the next step).
    {
        ArpRecorder r;
        setParam(*r.h.processor, "arpMode", 4.0f);
        for (int k = 0; k < 16; ++k)
            setParam(*r.h.processor, idOf(stepParam(k)), 1.0f);
        r.run(6001, press({ 60, 64, 67 }),
              [&](int sample)
              {
                  if (sample == 3000)
                      setParam(*r.h.processor, "arpMode", 0.0f);
              });
        EXPECT_EQ(r.heldVoices(), 1); // only the new step's note
    }
}

TEST(Arpeggiator, KeysPlayedBeforeSwitchingOnStillEnd)
{
    // The steps ran before, so switching back on resumes mid-step; the key
    // played meanwhile is let go before the next step could take it up.
    ArpRecorder r;
    std::multimap<int, juce::MidiMessage> midi;
    midi.emplace(1100, juce::MidiMessage::noteOn(1, 60, 1.0f));
    midi.emplace(1300, juce::MidiMessage::noteOff(1, 60));
    r.run(12000, midi,
          [&](int sample)
          {
              if (sample == 1000)
                  setParam(*r.h.processor, "arpOn", 0.0f);
              if (sample == 1200)
                  setParam(*r.h.processor, "arpOn", 1.0f);
          });
    EXPECT_EQ(r.events, (std::vector<NoteEvent>{ { 1100, 60, true, 1.0f }, { 1300, 60, false, 0.0f } }));
    EXPECT_EQ(r.heldVoices(), 0);
}

TEST(Arpeggiator, AReleasedNoteEndsAfterItsReleaseTime)
{
    // Level 1: the note is held to the next step, whose release points (key
    // up, then every later step) must not restart its release.
    Harness h;
    auto& p = *h.processor;
    setParam(p, "arpOn", 1.0f);
    setParam(p, "arpRate", 2.0f); // 1/4: 24000 samples at 120 BPM
    setParam(p, "ampR", 2.0f);
    setParam(p, "bypass", 1.0f);
    for (int k = 0; k < 16; ++k)
        setParam(p, idOf(stepParam(k)), 1.0f);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 57, 1.0f), 0);
    midi.addEvent(juce::MidiMessage::noteOff(1, 57), 4800);
    const auto out = h.render(48000 * 4, midi);
    // Released at the second step (0.5 s): silent from 2.5 s on.
    float tail = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 48000 * 5 / 2 + 64; i < out.getNumSamples(); ++i)
            tail = std::max(tail, std::abs(out.getSample(c, i)));
    EXPECT_EQ(tail, 0.0f);
    EXPECT_EQ(Internals::engine(p).countActiveVoices(), 0);
}

TEST(Arpeggiator, UpDownAfterPrepareWithDirectionDownStaysInTheList)
{
    ArpRecorder r;
    setParam(*r.h.processor, "arpMode", 2.0f);
    // Two held notes: 60 (counter 0), 64 (counter 1, turn), 60 (counter 0, turn) ...
    r.run(6000 * 2 - 10, press({ 60, 64 }));
    ASSERT_EQ(Internals::direction(Internals::arpeggiator(*r.h.processor)), 1);
    r.run(6000 * 1 + 10);
    ASSERT_EQ(Internals::direction(Internals::arpeggiator(*r.h.processor)), -1); // left descending by the last step
    r.h.processor->prepareToPlay(48000.0, 512);
    r.events.clear();
    r.run(6000 * 7 - 100, press({ 60, 64, 67 }, r.now));
    // Counter 0, then -1 (its mirror 1), then back up through the list.
    EXPECT_EQ(r.startedNotes(), (std::vector<int>{ 60, 64, 60, 64, 67, 64, 60 }));
}

namespace
{
/** The gate heard on a held sawtooth A4 (from sample 0, 12000 samples in
    blocks of 500), the effects bypassed (the gate still acts; the effects
    would blur it); `more` sets what a test adds. */
juce::AudioBuffer<float> gatedSaw(bool gate, const std::function<void(CorvaneAudioProcessor&)>& more = {})
{
    Harness h;
    setParam(*h.processor, "gateOn", gate ? 1.0f : 0.0f);
    setParam(*h.processor, "bypass", 1.0f);
    setParam(*h.processor, "osc1Wave", 3.0f);
    setParam(*h.processor, "ampS", 1.0f);
    if (more)
        more(*h.processor);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 69, 1.0f), 0);
    return h.render(12000, midi, 500);
}
} // namespace

TEST(TranceGate, LevelFadeAndCycleWithTheArpeggiatorOff)
{
    // The gate's gain, read as the ratio of a gated render to an ungated one
    // (step0 has no effect: the counter selects step15).
    const auto renderWith = [](bool gate, float step0)
    { return gatedSaw(gate, [step0](CorvaneAudioProcessor& p) { setParam(p, "step0", step0); }); };
    const auto open = renderWith(false, 0.75f);
    const auto gated = renderWith(true, 0.0f);
    const auto gain = [&](int n) { return gated.getSample(0, n) / open.getSample(0, n); };
    const auto nonZero = [&](int n)
    {
        while (std::abs(open.getSample(0, n)) < 1e-3f)
            ++n;
        return n;
    };
    for (int n : { 50, 1000, 4000, 4430 })
        EXPECT_NEAR(gain(nonZero(n)), 1.0f, 1e-4f) << n;
    // The gate closes as a fade, not a click: from fully open to shut, the gain
    // only falls, by small steps (no jump a listener hears as a click), and
    // is shut within 70 samples.
    float previous = 1.0f;
    int steps = 0;
    for (int n = 4430; n < 4500; ++n)
    {
        if (std::abs(open.getSample(0, n)) < 1e-2f)
            continue; // near a zero crossing the ratio says nothing
        const float g = gain(n);
        EXPECT_LE(g, previous + 1e-4f) << n;
        ++steps;
        previous = g;
    }
    EXPECT_GT(steps, 20);
    for (int n = 4431; n < 4500; ++n)
        EXPECT_LT(std::abs(gated.getSample(0, n) - gated.getSample(0, n - 1)),
                  std::abs(open.getSample(0, n) - open.getSample(0, n - 1)) + 0.05f)
            << n;
    for (int n = 4500; n < 6000; ++n)
        ASSERT_EQ(gated.getSample(0, n), 0.0f) << n;
    EXPECT_NEAR(gain(nonZero(6050)), 1.0f, 1e-4f); // the next cycle opens again
}

TEST(TranceGate, FollowsTheArpeggiatorsSteps)
{
    const auto out = gatedSaw(true,
                              [](CorvaneAudioProcessor& p)
                              {
                                  setParam(p, "arpOn", 1.0f);
                                  setParam(p, "step0", 1.0f);
                                  setParam(p, "step1", 0.0f);
                              });
    EXPECT_GT(out.getMagnitude(0, 5000, 900), 0.01f); // step 1 plays at level step0 = 1
    EXPECT_EQ(out.getMagnitude(0, 6001, 5999), 0.0f); // step 2: level step1 = 0
}

namespace
{
/** The arpeggiator on its own: its pattern as plain values (set before each
    run, as the processor sets it before each block), its notes recorded. */
struct LoneArpeggiator final : NoteTarget
{
    LoneArpeggiator()
    {
        pattern.stepLevels.fill(0.75f);
        arp.setPattern(pattern);
    }

    void noteOn(int note, float velocity) override { log.push_back({ now, note, true, velocity }); }
    void noteOff(int note) override { log.push_back({ now, note, false, 0.0f }); }

    /** Steps of 100 samples. */
    void run(int samples)
    {
        arp.setPattern(pattern);
        for (int i = 0; i < samples; ++i, ++now)
            arp.step(100.0, *this);
    }

    Arpeggiator::Pattern pattern;
    Arpeggiator arp;
    std::vector<NoteEvent> log;
    int now = 0;
};
} // namespace

TEST(ArpeggiatorAlone, KeysSoundAtOnceWhileOffAndStepByStepWhileOn)
{
    LoneArpeggiator a;
    a.arp.keyDown(60, 0.5f, false, a);
    a.arp.keyUp(60, false, false, a);
    EXPECT_EQ(a.log, (std::vector<NoteEvent>{ { 0, 60, true, 0.5f }, { 0, 60, false, 0.0f } }));

    a.log.clear();
    a.arp.keyDown(64, 0.25f, true, a);
    a.arp.keyDown(67, 1.0f, true, a);
    EXPECT_TRUE(a.log.empty()); // held for the steps only
    a.pattern.stepLevels[0] = 0.5f;
    a.run(201);
    // Step 1 (level 0.5): 64 from sample 0 to 51; step 2 (level 0.75): 67 from 100 to 176; then 64 again.
    EXPECT_EQ(a.log, (std::vector<NoteEvent>{ { 0, 64, true, 0.25f },
                                              { 51, 64, false, 0.0f },
                                              { 100, 67, true, 1.0f },
                                              { 176, 67, false, 0.0f },
                                              { 200, 64, true, 0.25f } }));
}

TEST(ArpeggiatorAlone, LatchedKeysStayAndForgetAllEmptiesTheList)
{
    LoneArpeggiator a;
    a.arp.keyDown(60, 1.0f, true, a);
    a.arp.keyUp(60, true, true, a);
    EXPECT_TRUE(Internals::isHeld(a.arp, 60));
    a.arp.forgetAll();
    EXPECT_FALSE(Internals::isHeld(a.arp, 60));
    a.run(300);
    EXPECT_TRUE(a.log.empty());
    EXPECT_EQ(Internals::stepIndex(a.arp), 0);
}
