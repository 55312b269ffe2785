#pragma once

// The sounds the manual's pictures show: the plug-in's own processor played
// offline at 48 kHz and 120 BPM, and what the pictures measure of them.

#include "model/Parameters.h"

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <vector>

namespace corvane::manual
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

struct Setting
{
    Param parameter;
    float value;
};

struct Note
{
    double on, off; // seconds
    int note;
};

/** Neutral settings for a picture of one element: no effects, no macros, one
    unison voice, an open filter that does not follow the notes, no sources. */
std::vector<Setting> neutral();

/** The settings with more after them (a later one wins). */
std::vector<Setting> with(std::vector<Setting> base, std::initializer_list<Setting> more);

/** The processor's output (left channel) for the settings and notes, at 120 BPM,
    after a factory preset when one is named. */
std::vector<float> render(const std::vector<Setting>& settings, const std::vector<Note>& notes, double seconds,
                          const juce::String& preset = {});

/** Two periods from a rising zero crossing after the start. */
std::vector<float> twoPeriods(const std::vector<float>& sound, double startSeconds, double hz);

/** Mean power spectrum of a sound, FFT of 4096 with a Hann window. */
std::vector<float> powerSpectrum(const std::vector<float>& sound, double fromSeconds);

/** Power in a sixth of an octave around a frequency. */
float bandPower(const std::vector<float>& power, float hz);

/** The sound's level over time: the peak of each window of samples, as
    (seconds, level relative to the loudest window). */
struct LevelCurve
{
    std::vector<float> seconds, levels;
};

LevelCurve levelCurve(const std::vector<float>& sound, int window);

} // namespace corvane::manual
