/*
 * Plays settings and notes through a new CorvaneAudioProcessor offline and measures the output for
 * the pictures. neutral() and with() build the setting lists, render() turns them into the left
 * channel's samples, and twoPeriods, powerSpectrum, bandPower and levelCurve reduce those samples
 * to what a plot draws. Every function works at the shared sampleRate. Each render call builds its
 * own processor, so no state passes from one picture to the next.
 */
#include "Sounds.h"

#include "processor/OfflineProcessor.h"

#include <juce_dsp/juce_dsp.h>

namespace corvane::manual
{

std::vector<Setting> neutral()
{
    using P = Param;
    // Along with the zeroed sources and macros, the shortest attack listed and a full sustain let
    // a held note reach and keep its level almost at once.
    return { { P::bypass, 1.0f },    { P::drift, 0.0f },     { P::width, 0.0f },      { P::warmth, 0.0f },
             { P::spread, 0.0f },    { P::unison, 1.0f },    { P::keytrack, 0.0f },   { P::filterEnvAmount, 0.0f },
             { P::drive, 0.0f },     { P::resonance, 0.0f }, { P::cutoff, 20000.0f }, { P::outputGain, 1.0f },
             { P::osc1Level, 0.0f }, { P::osc2Level, 0.0f }, { P::subLevel, 0.0f },   { P::noiseLevel, 0.0f },
             { P::ampA, 0.001f },    { P::ampS, 1.0f } };
}

std::vector<float> render(const std::vector<Setting>& settings, const std::vector<Note>& notes, double seconds,
                          const juce::String& preset)
{
    CorvaneAudioProcessor processor;
    TempoPlayHead tempo(120.0);
    processor.setPlayHead(&tempo);
    processor.setPlayConfigDetails(0, 2, sampleRate, blockSize);
    // The preset goes first so the settings after it override its values.
    if (preset.isNotEmpty())
        processor.applyFactoryPreset(preset);
    for (const auto& s : settings)
        offline::setParameter(processor, idOf(s.parameter), s.value);
    // Prepared only after every parameter is set.
    processor.prepareToPlay(sampleRate, blockSize);

    juce::MidiBuffer midi;
    for (const auto& n : notes)
    {
        // Seconds become sample positions: a note on at 0.4 s lands at sample 19200, with velocity
        // 0.8.
        midi.addEvent(juce::MidiMessage::noteOn(1, n.note, 0.8f), static_cast<int>(n.on * sampleRate));
        midi.addEvent(juce::MidiMessage::noteOff(1, n.note), static_cast<int>(n.off * sampleRate));
    }
    const int total = static_cast<int>(seconds * sampleRate);
    const auto out = offline::renderOffline(processor, total, midi, blockSize);
    // Only the left channel, exactly seconds × 48000 samples (0.6 s gives 28800).
    return { out.getReadPointer(0), out.getReadPointer(0) + total };
}

std::vector<Setting> with(std::vector<Setting> base, std::initializer_list<Setting> more)
{
    // Appended, not merged: render sets a repeated parameter again, so the later value wins.
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

std::vector<float> twoPeriods(const std::vector<float>& sound, double startSeconds, double hz)
{
    size_t i = static_cast<size_t>(startSeconds * sampleRate);
    // Walks to the first sample at or below zero followed by one above it; without such a crossing
    // it stops at the last sample.
    while (i + 1 < sound.size() && !(sound[i] <= 0.0f && sound[i + 1] > 0.0f))
        ++i;
    // Two periods at 110 Hz: 2 × 48000 / 110 ≈ 872 samples.
    const auto length = static_cast<size_t>(2.0 * sampleRate / hz);
    return { sound.begin() + static_cast<std::ptrdiff_t>(i), sound.begin() + static_cast<std::ptrdiff_t>(i + length) };
}

std::vector<float> powerSpectrum(const std::vector<float>& sound, double fromSeconds)
{
    // A 4096-point FFT gives 2049 bins; the frame is twice the size because JUCE's frequency-only
    // transform works in place on 2 × size floats.
    constexpr int order = 12, size = 1 << order;
    juce::dsp::FFT fft(order);
    juce::dsp::WindowingFunction<float> window(size, juce::dsp::WindowingFunction<float>::hann);
    std::vector<float> power(size / 2 + 1, 0.0f);
    std::vector<float> frame(2 * size);
    int frames = 0;
    // Frames overlap by half (a hop of 2048 samples); a final partial frame is dropped.
    for (auto start = static_cast<size_t>(fromSeconds * sampleRate); start + size <= sound.size(); start += size / 2)
    {
        std::fill(frame.begin(), frame.end(), 0.0f);
        std::copy(sound.begin() + static_cast<std::ptrdiff_t>(start), sound.begin() + static_cast<std::ptrdiff_t>(start + size),
                  frame.begin());
        window.multiplyWithWindowingTable(frame.data(), size);
        fft.performFrequencyOnlyForwardTransform(frame.data());
        for (size_t k = 0; k < power.size(); ++k)
            power[k] += frame[k] * frame[k];
        ++frames;
    }
    // The sum becomes a mean over frames; with no frames at all the spectrum stays zero rather
    // than dividing by zero.
    for (auto& p : power)
        p /= static_cast<float>(std::max(1, frames));
    return power;
}

float bandPower(const std::vector<float>& power, float hz)
{
    // With 2049 bins, binHz = 48000 / 4096 ≈ 11.72 Hz.
    const float binHz = static_cast<float>(sampleRate) / static_cast<float>(2 * (power.size() - 1));
    // A semitone each side makes a sixth of an octave; at 1 kHz the bins run from 80 to 90 and
    // their mean is returned. lo is at least 1 to skip the DC bin, and hi at least lo so a narrow
    // band still has one bin.
    const int lo = std::max(1, static_cast<int>(hz * std::pow(2.0f, -1.0f / 12.0f) / binHz));
    const int hi =
        std::min(static_cast<int>(power.size()) - 1, std::max(lo, static_cast<int>(hz * std::pow(2.0f, 1.0f / 12.0f) / binHz)));
    float sum = 0.0f;
    for (int k = lo; k <= hi; ++k)
        sum += power[static_cast<size_t>(k)];
    return sum / static_cast<float>(hi - lo + 1);
}

LevelCurve levelCurve(const std::vector<float>& sound, int window)
{
    LevelCurve curve;
    // Windows do not overlap; a trailing partial window is dropped.
    for (size_t i = 0; i + static_cast<size_t>(window) <= sound.size(); i += static_cast<size_t>(window))
    {
        float peak = 0.0f;
        for (size_t k = i; k < i + static_cast<size_t>(window); ++k)
            peak = std::max(peak, std::abs(sound[k]));
        curve.seconds.push_back(static_cast<float>(static_cast<double>(i) / sampleRate));
        curve.levels.push_back(peak);
    }
    // Levels are scaled so the loudest window is 1; the 1e-6 floor keeps silence from dividing by
    // zero.
    float top = 1e-6f;
    for (float v : curve.levels)
        top = std::max(top, v);
    for (auto& v : curve.levels)
        v /= top;
    return curve;
}

} // namespace corvane::manual
