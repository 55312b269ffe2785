/*
 * Turns a parameter value into the text a host shows and reads such text back. valueText picks the
 * choice item or On/Off by the spec's kind, and for a float picks a display form from the spec's
 * unit string, which number() rounds to the knobs' precision. valueFromText reverses this: a
 * choice by name or index, a switch by a set of words, a float by splitting its leading number
 * from a unit suffix, converting a known suffix to the parameter's own units and clamping. All
 * helpers are stateless.
 */
#include "ValueText.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace corvane
{

namespace
{

/** A number at the knobs' precision: no decimals from 100 on, one from 10,
    two below. The number of decimals is chosen by the rounded magnitude, so
    that 9.996 reads "10.0" (not "10.00") and reads back as itself. */
int decimalsFor(double magnitude) noexcept { return magnitude >= 100.0 ? 0 : (magnitude >= 10.0 ? 1 : 2); }

// 9.996 at 2 decimals becomes round(999.6) / 100 = 10.0.
double roundedTo(double value, int decimals) noexcept
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

juce::String number(double value)
{
    // Rounding can cross a boundary: 99.96 gets 1 decimal, rounds to 100.0, for which 0 decimals
    // apply, so it reads "100".
    int decimals = decimalsFor(std::abs(value));
    const int coarser = decimalsFor(std::abs(roundedTo(value, decimals)));
    if (coarser < decimals)
        decimals = coarser;
    const double rounded = roundedTo(value, decimals);
    return juce::String(std::abs(rounded) > 0.0 ? rounded : 0.0, decimals); // never "-0.00"
}

/** A number scaled up a unit (Hz to kHz, ms to s) once it reads 1000 or more
    in the smaller one. */
juce::String scaled(double value, const char* smallUnit, const char* largeUnit)
{
    // The test uses the rounded value, so 999.6 Hz, which rounds to 1000, reads "1.00 kHz" rather
    // than "1000 Hz".
    if (std::abs(roundedTo(value, decimalsFor(std::abs(value)))) >= 1000.0)
        return number(value / 1000.0) + " " + largeUnit;
    return number(value) + " " + smallUnit;
}

enum class Shown
{
    plain,     // 0..1 amounts: the number alone
    hertz,     // Hz, kHz from 1000 Hz
    seconds,   // ms below a second, s from there
    millis,    // ms
    cents,     // cents
    decibels,  // a linear gain shown in dB
    semitones, // whole semitones
    voices     // a whole count of voices
};

Shown shownAs(const ParamSpec& spec) noexcept
{
    const std::string_view unit = spec.unit;
    // Any unit that starts with "Hz" counts as hertz, not only "Hz" itself.
    if (unit.rfind("Hz", 0) == 0)
        return Shown::hertz;
    if (unit == "s")
        return Shown::seconds;
    if (unit == "ms")
        return Shown::millis;
    if (unit == "cents")
        return Shown::cents;
    if (unit == "linear gain factor")
        return Shown::decibels;
    if (unit == "semitones")
        return Shown::semitones;
    if (unit == "voices")
        return Shown::voices;
    return Shown::plain;
}

float clampToRange(const ParamSpec& spec, double value) noexcept
{
    const auto v = static_cast<float>(std::clamp(value, static_cast<double>(spec.minValue), static_cast<double>(spec.maxValue)));
    // A stepped parameter (any positive interval) is rounded to a whole number after clamping.
    return spec.interval > 0.0f ? std::round(v) : v;
}

/** The text's leading number and what follows it, trimmed; false when it does
    not start with a number. */
bool splitNumber(const juce::String& text, double& value, juce::String& rest)
{
    const auto trimmed = text.trim();
    auto* start = trimmed.toRawUTF8();
    int length = 0;
    if (start[length] == '+' || start[length] == '-')
        ++length;
    // Only digits are counted, so a lone sign or "." is not a number.
    int digits = 0;
    for (; (start[length] >= '0' && start[length] <= '9') || start[length] == '.'; ++length)
        digits += start[length] != '.' ? 1 : 0;
    if (digits == 0)
        return false;
    // An exponent is taken only when a digit follows the 'e' or its sign, so "2e3 Hz" reads 2000
    // with rest "Hz", while a bare "e" is left to the rest.
    if ((start[length] == 'e' || start[length] == 'E') &&
        ((start[length + 1] >= '0' && start[length + 1] <= '9') ||
         ((start[length + 1] == '-' || start[length + 1] == '+') && start[length + 2] >= '0' && start[length + 2] <= '9')))
    {
        // This skips the 'e' and its sign or first digit; the loop takes the remaining digits.
        length += 2;
        while (start[length] >= '0' && start[length] <= '9')
            ++length;
    }
    value = trimmed.substring(0, length).getDoubleValue();
    rest = trimmed.substring(length).trim();
    // An overflowing exponent such as "1e999" gives infinity and is refused.
    return std::isfinite(value);
}

std::optional<float> choiceFromText(const ParamSpec& spec, const juce::String& text)
{
    const auto items = choiceTexts(spec);
    const auto trimmed = text.trim();
    // Names are tried before numbers, so an item whose text is a number matches as a name.
    for (int i = 0; i < items.size(); ++i)
        if (trimmed.equalsIgnoreCase(items[i]))
            return static_cast<float>(i);
    double index = 0.0;
    juce::String rest;
    if (splitNumber(trimmed, index, rest) && rest.isEmpty())
        return clampToRange(spec, index);
    return std::nullopt;
}

std::optional<float> switchFromText(const juce::String& text)
{
    const auto trimmed = text.trim();
    for (const char* on : { "On", "1", "true", "yes" })
        if (trimmed.equalsIgnoreCase(on))
            return 1.0f;
    for (const char* off : { "Off", "0", "false", "no" })
        if (trimmed.equalsIgnoreCase(off))
            return 0.0f;
    return std::nullopt;
}

} // namespace

juce::String valueText(const ParamSpec& spec, float value)
{
    switch (spec.kind)
    {
        case ParamKind::Choice:
        {
            const auto items = choiceTexts(spec);
            // Out-of-range values show the first or last item.
            return items[std::clamp(static_cast<int>(std::lround(value)), 0, items.size() - 1)];
        }
        case ParamKind::Bool: return value > 0.5f ? "On" : "Off";
        case ParamKind::Float: break;
    }
    const double v = value;
    switch (shownAs(spec))
    {
        case Shown::hertz: return scaled(v, "Hz", "kHz");
        // Seconds go through milliseconds: 0.12 s reads "120 ms", 1.5 s reads 1500, which becomes
        // "1.50 s".
        case Shown::seconds: return scaled(v * 1000.0, "ms", "s");
        case Shown::millis: return number(v) + " ms";
        case Shown::cents: return number(v) + " cents";
        // A gain of 0.8 gives 20 × log10(0.8) ≈ -1.94 dB; a gain of zero or less has no dB value.
        case Shown::decibels: return v > 0.0 ? number(20.0 * std::log10(v)) + " dB" : juce::String("-inf dB");
        case Shown::semitones: return juce::String(std::lround(v)) + " semitones";
        case Shown::voices: return juce::String(std::lround(v)) + " voices";
        case Shown::plain: break;
    }
    return number(v);
}

std::optional<float> valueFromText(const ParamSpec& spec, const juce::String& text)
{
    if (spec.kind == ParamKind::Choice)
        return choiceFromText(spec, text);
    if (spec.kind == ParamKind::Bool)
        return switchFromText(text);

    const auto shown = shownAs(spec);
    // splitNumber cannot read "-inf", so this case is checked before it.
    if (shown == Shown::decibels && text.trim().equalsIgnoreCase("-inf dB"))
        return 0.0f;
    double v = 0.0;
    juce::String unit;
    if (!splitNumber(text, v, unit))
        return std::nullopt;
    const auto is = [&unit](const char* name) { return unit.equalsIgnoreCase(name); };
    // A bare number, or one followed by the spec's own unit in any case, is already in own units.
    if (unit.isEmpty() || is(spec.unit))
        return clampToRange(spec, v);
    switch (shown)
    {
        case Shown::hertz:
            if (is("Hz"))
                return clampToRange(spec, v);
            // "4 kHz" gives 4000 before clamping.
            if (is("kHz"))
                return clampToRange(spec, v * 1000.0);
            break;
        case Shown::seconds:
            // A value in ms is divided by 1000, since the parameter is held in seconds.
            if (is("ms"))
                return clampToRange(spec, v / 1000.0);
            break;
        case Shown::decibels:
            if (is("dB"))
                return clampToRange(spec, std::pow(10.0, v / 20.0));
            break;
        case Shown::plain:
        case Shown::millis:
        case Shown::cents:
        case Shown::semitones:
        case Shown::voices: break;
    }
    // Any other suffix gives no value, so "5 kHz" is refused for a millisecond parameter.
    return std::nullopt;
}

} // namespace corvane
