// corvane-bench: renders the real workload through the processor offline
// (48 kHz, blocks of 512, no audio device) and reports real-time factors:
// audio seconds per CPU second of the render thread.
//
//   corvane-bench [--quick] [--only SCENARIO[,SCENARIO...]]    JSON on stdout, a table on stderr

#include "processor/OfflineProcessor.h"
#include "processor/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <iostream>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

using corvane::CorvaneAudioProcessor;
using corvane::offline::setParameter;

struct Scenario
{
    juce::String name;
    int voices = 0;
    int unison = 1;
    std::function<void(CorvaneAudioProcessor&)> setUp;
    std::vector<int> notes;
    double settleSeconds = 0.0; // > 0: the notes are released after the warm-up and left to ring this long
    int pieceLength = 0;        // > 0: each block played in pieces of this many samples with the cutoff set
                                // before each, as a CLAP host's parameter events cut a block
};

struct Result
{
    juce::String name;
    int voices = 0, unison = 1;
    double median = 0.0, min = 0.0, max = 0.0, nsPerSlotSample = 0.0;
    juce::String note;
    double effectsNsPerSample = 0.0; // > 0 only for the effects-alone scenario
    int pieceLength = 0;             // the scenario's pieces, 0 for whole blocks
};

/** Real-time factor of one repetition: a fresh processor, a warm-up, then the timed render. */
double runOnce(const Scenario& s, double seconds)
{
    CorvaneAudioProcessor p;
    if (s.setUp)
        s.setUp(p);
    p.setPlayConfigDetails(0, 2, sampleRate, blockSize);
    p.prepareToPlay(sampleRate, blockSize);
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    for (int note : s.notes)
        midi.addEvent(juce::MidiMessage::noteOn(1, note, 0.8f), 0);
    p.processBlock(buffer, midi);
    midi.clear();
    for (int b = 0; b < 40; ++b) // warm-up: caches, envelopes past their attack
        p.processBlock(buffer, midi);
    if (s.settleSeconds > 0.0)
    {
        for (int note : s.notes)
            midi.addEvent(juce::MidiMessage::noteOff(1, note), 0);
        for (int b = 0; b < static_cast<int>(s.settleSeconds * sampleRate / blockSize); ++b)
        {
            p.processBlock(buffer, midi);
            midi.clear();
        }
    }

    const int blocks = static_cast<int>(seconds * sampleRate / blockSize);
    auto* cutoff = p.getRawParameters()[static_cast<size_t>(corvane::indexOf(corvane::Param::cutoff))];
    const double start = threadCpuSeconds();
    for (int b = 0; b < blocks; ++b)
    {
        if (s.pieceLength <= 0)
        {
            p.processBlock(buffer, midi);
            continue;
        }
        for (int from = 0; from < blockSize; from += s.pieceLength)
        {
            // The value as the CLAP module sets it from a host's event: straight into the parameter's atomic.
            cutoff->store(from % (2 * s.pieceLength) == 0 ? 1800.0f : 2200.0f, std::memory_order_relaxed);
            juce::AudioBuffer<float> piece(buffer.getArrayOfWritePointers(), 2, from, std::min(s.pieceLength, blockSize - from));
            p.processBlock(piece, midi);
        }
    }
    const double cpu = std::max(1e-9, threadCpuSeconds() - start);
    return blocks * blockSize / sampleRate / cpu;
}

Result measure(const Scenario& s, int repetitions, double seconds)
{
    std::vector<double> factors;
    for (int r = 0; r < repetitions; ++r)
        factors.push_back(runOnce(s, seconds));
    std::sort(factors.begin(), factors.end());
    Result result{ s.name, s.voices, s.unison, factors[factors.size() / 2], factors.front(), factors.back(), 0.0, {} };
    result.pieceLength = s.pieceLength;
    const int slots = s.voices * s.unison;
    if (slots > 0)
        result.nsPerSlotSample = 1e9 / (result.median * sampleRate * slots);
    return result;
}

/** Real-time factor of the effects chain alone at the default patch, every mix at 0, on the signal of one
    sounding voice recorded beforehand with the effects bypassed. */
double runEffectsOnce(double seconds)
{
    const int blocks = static_cast<int>(seconds * sampleRate / blockSize);
    std::vector<float> recordedLeft, recordedRight;
    {
        CorvaneAudioProcessor p;
        setParameter(p, "bypass", 1.0f);
        p.setPlayConfigDetails(0, 2, sampleRate, blockSize);
        p.prepareToPlay(sampleRate, blockSize);
        juce::AudioBuffer<float> buffer(2, blockSize);
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), 0);
        for (int b = 0; b < blocks; ++b)
        {
            p.processBlock(buffer, midi);
            midi.clear();
            recordedLeft.insert(recordedLeft.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + blockSize);
            recordedRight.insert(recordedRight.end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + blockSize);
        }
    }

    CorvaneAudioProcessor defaults; // the default patch's parameter values
    corvane::ParameterValues values;
    values.read(defaults.getRawParameters());
    const auto settings = corvane::makeEffectsSettings(values, 120.0f);
    corvane::EffectsChain effects;
    effects.prepare(sampleRate, blockSize, settings);
    std::vector<float> left(static_cast<size_t>(blockSize)), right(static_cast<size_t>(blockSize));
    const auto runBlock = [&](int b)
    {
        const auto from = static_cast<size_t>(b) * static_cast<size_t>(blockSize);
        std::copy_n(recordedLeft.begin() + static_cast<std::ptrdiff_t>(from), blockSize, left.begin());
        std::copy_n(recordedRight.begin() + static_cast<std::ptrdiff_t>(from), blockSize, right.begin());
        effects.processBlock(left.data(), right.data(), blockSize, settings);
    };
    for (int b = 0; b < 40; ++b) // warm-up
        runBlock(b);
    const double start = threadCpuSeconds();
    for (int b = 0; b < blocks; ++b)
        runBlock(b);
    const double cpu = std::max(1e-9, threadCpuSeconds() - start);
    return blocks * blockSize / sampleRate / cpu;
}

Result measureEffects(const juce::String& name, int repetitions, double seconds)
{
    std::vector<double> factors;
    for (int r = 0; r < repetitions; ++r)
        factors.push_back(runEffectsOnce(seconds));
    std::sort(factors.begin(), factors.end());
    Result result{ name, 1, 1, factors[factors.size() / 2], factors.front(), factors.back(), 0.0, "effects chain alone" };
    result.effectsNsPerSample = 1e9 / (result.median * sampleRate);
    return result;
}

std::vector<int> sixteenNotes()
{
    std::vector<int> notes;
    for (int i = 0; i < 16; ++i)
        notes.push_back(36 + i * 36 / 16 + (i % 2)); // spread over three octaves
    std::sort(notes.begin(), notes.end());
    notes.erase(std::unique(notes.begin(), notes.end()), notes.end());
    for (int n = 40; static_cast<int>(notes.size()) < 16; ++n)
        if (std::find(notes.begin(), notes.end(), n) == notes.end())
            notes.push_back(n);
    return notes;
}
} // namespace

int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    bool quick = false;
    juce::StringArray only; // empty: every scenario
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg(argv[i]);
        if (arg == "--quick")
            quick = true;
        else if (arg == "--only" && i + 1 < argc)
            only = juce::StringArray::fromTokens(argv[++i], ",", "");
        else
        {
            std::cerr << "usage: corvane-bench [--quick] [--only SCENARIO[,SCENARIO...]]\n";
            return 2;
        }
    }
    const int repetitions = quick ? 1 : 5;
    const double seconds = quick ? 1.0 : 5.0;

    const auto unison7 = [](CorvaneAudioProcessor& p)
    {
        setParameter(p, "unison", 7.0f);
        setParameter(p, "detune", 30.0f);
    };
    const auto effectsOn = [](CorvaneAudioProcessor& p)
    {
        for (const char* id : { "chorusMix", "phaserMix", "delayMix", "reverbMix" })
            setParameter(p, id, 0.5f);
    };
    const auto fullLoad = [unison7, effectsOn](CorvaneAudioProcessor& p)
    {
        unison7(p);
        effectsOn(p);
    };
    const auto chord = std::vector<int>{ 57, 60, 64, 67 };
    const std::vector<Scenario> scenarios = {
        { "idle", 0, 1, {}, {} },
        // Silence a minute after a chord: the tails have died away, but the reverb's never quite
        // reaches 0, so it keeps running while the other stages rest (see docs/PERFORMANCE.md).
        { "idle-after-chord", 0, 1, {}, { 57, 60, 64, 67 }, 60.0 },
        { "one-voice", 1, 1, {}, { 60 } },
        // The voice alone, the effects bypassed: with one-voice, shows where its time goes.
        { "one-voice-dry", 1, 1, [](CorvaneAudioProcessor& p) { setParameter(p, "bypass", 1.0f); }, { 60 } },
        { "poly16", 16, 1, {}, sixteenNotes() },
        // The effects on, then the same with a parameter change every 32 samples (a CLAP host's
        // automation): what a block's setup costs when it is paid per piece.
        { "poly16-fx", 16, 1, effectsOn, sixteenNotes() },
        { "poly16-fx-split32", 16, 1, effectsOn, sixteenNotes(), 0.0, 32 },
        // The same with one voice, where a piece's setup is a larger share of the work.
        { "one-voice-fx", 1, 1, effectsOn, { 60 } },
        { "one-voice-fx-split32", 1, 1, effectsOn, { 60 }, 0.0, 32 },
        { "poly16-unison7", 16, 7, unison7, sixteenNotes() },
        { "poly16-unison7-fx", 16, 7, fullLoad, sixteenNotes() },
        { "poly16-unison7-svf", 16, 7,
          [fullLoad](CorvaneAudioProcessor& p)
          {
              fullLoad(p);
              setParameter(p, "filterType", 1.0f);
          },
          sixteenNotes() },
        { "arp-chord", 4, 3, [](CorvaneAudioProcessor& p) { p.applyFactoryPreset("Chord / Trance Lantern"); }, chord },
    };

    std::vector<Result> results;
    for (const auto& s : scenarios)
        if (only.isEmpty() || only.contains(s.name))
            results.push_back(measure(s, repetitions, seconds));

    // A split row's cost per piece: its extra CPU time over the same row played
    // in whole blocks, divided by the pieces.
    for (auto& split : results)
        if (split.pieceLength > 0)
            for (const auto& whole : results)
                if (whole.name == split.name.upToLastOccurrenceOf("-split", false, false))
                {
                    const double extraPerSecond = 1.0 / split.median - 1.0 / whole.median;
                    const double piecesPerSecond = sampleRate / split.pieceLength;
                    split.note = juce::String(juce::roundToInt(1e9 * extraPerSecond / piecesPerSecond)) + " ns per piece over " +
                                 whole.name;
                }

    // The effects chain's fixed cost on a sounding signal, every mix at 0.
    if (only.isEmpty() || only.contains("one-voice-fx-idle-mix"))
        results.push_back(measureEffects("one-voice-fx-idle-mix", repetitions, seconds));

    // Every factory preset with a held four-note chord: the median and the slowest.
    if (only.isEmpty() || only.contains("presets"))
    {
        CorvaneAudioProcessor lister;
        std::vector<std::pair<double, juce::String>> presetFactors;
        for (const auto& label : lister.getFactoryPresetNames())
        {
            Scenario s{ "preset", 4, 1, [label](CorvaneAudioProcessor& p) { p.applyFactoryPreset(label); }, chord };
            presetFactors.emplace_back(measure(s, 1, quick ? 0.25 : 1.0).median, label);
        }
        std::sort(presetFactors.begin(), presetFactors.end());
        Result r{ "presets",
                  4,
                  1,
                  presetFactors[presetFactors.size() / 2].first,
                  presetFactors.front().first,
                  presetFactors.back().first,
                  0.0,
                  "slowest: " + presetFactors.front().second };
        results.push_back(r);
    }

    juce::Array<juce::var> list;
    std::cerr << juce::String("scenario").paddedRight(' ', 22) << juce::String("voices").paddedLeft(' ', 7)
              << juce::String("unison").paddedLeft(' ', 7) << juce::String("x realtime").paddedLeft(' ', 12)
              << juce::String("min").paddedLeft(' ', 9) << juce::String("max").paddedLeft(' ', 9)
              << juce::String("ns/slot-sample").paddedLeft(' ', 16) << "\n";
    for (const auto& r : results)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty("name", r.name);
        o->setProperty("voices", r.voices);
        o->setProperty("unison", r.unison);
        o->setProperty("realtimeFactor", r.median);
        o->setProperty("min", r.min);
        o->setProperty("max", r.max);
        o->setProperty("nsPerSlotSample", r.nsPerSlotSample);
        if (r.effectsNsPerSample > 0.0)
            o->setProperty("effectsNsPerSample", r.effectsNsPerSample);
        if (r.note.isNotEmpty())
            o->setProperty("note", r.note);
        list.add(juce::var(o));
        std::cerr << r.name.paddedRight(' ', 22) << juce::String(r.voices).paddedLeft(' ', 7)
                  << juce::String(r.unison).paddedLeft(' ', 7) << juce::String(r.median, 1).paddedLeft(' ', 12)
                  << juce::String(r.min, 1).paddedLeft(' ', 9) << juce::String(r.max, 1).paddedLeft(' ', 9)
                  << juce::String(r.nsPerSlotSample, 2).paddedLeft(' ', 16) << "  " << r.note
                  << (r.effectsNsPerSample > 0.0 ? ": " + juce::String(r.effectsNsPerSample, 1) + " ns per sample"
                                                 : juce::String())
                  << "\n";
    }
    auto* root = new juce::DynamicObject();
    root->setProperty("scenarios", list);
    std::cout << juce::JSON::toString(juce::var(root), false) << std::endl;
    return 0;
}
