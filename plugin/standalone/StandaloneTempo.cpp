#include "StandaloneTempo.h"

#include <algorithm>
#include <cmath>

namespace corvane
{

void StandaloneTempo::setBpm(double bpm) noexcept
{
    if (std::isfinite(bpm))
        setTempo.store(juce::jlimit(lowestBpm, highestBpm, bpm), std::memory_order_relaxed);
}

double StandaloneTempo::nowSeconds() noexcept { return juce::Time::getMillisecondCounterHiRes() * 0.001; }

StandaloneTempo::InForce StandaloneTempo::inForce() const noexcept
{
    const double clock = clockTempo.load(std::memory_order_relaxed);
    const double last = lastTickSeconds.load(std::memory_order_relaxed);
    if (clock > 0.0 && last >= 0.0 && nowSeconds() - last <= clockTimeoutSeconds)
        return { clock, true };
    return { getSetBpm(), false };
}

juce::Optional<juce::AudioPlayHead::PositionInfo> StandaloneTempo::getPosition() const
{
    PositionInfo info;
    info.setBpm(inForce().bpm);
    return info;
}

void StandaloneTempo::handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& message)
{
    if (message.getRawDataSize() == 1 && message.getRawData()[0] == 0xf8)
        tick(message.getTimeStamp());
}

void StandaloneTempo::tick(double seconds) noexcept
{
    const double last = lastTickSeconds.load(std::memory_order_relaxed);
    // A clock that stopped for a while (or time stamps that ran backwards)
    // starts a new average.
    if (last < 0.0 || seconds <= last || seconds - last > clockTimeoutSeconds)
    {
        count = 0;
        clockTempo.store(0.0, std::memory_order_relaxed);
    }
    ticks[static_cast<size_t>(next)] = seconds;
    next = (next + 1) % static_cast<int>(ticks.size());
    count = std::min(count + 1, static_cast<int>(ticks.size()));
    lastTickSeconds.store(seconds, std::memory_order_relaxed);

    // The tick period over the ticks held (a quarter note at least, four at
    // most), fitted by least squares, so that one late or early tick moves it
    // little; reported to a tenth of a BPM once it moves by more than a
    // quarter of a BPM.
    constexpr int quarter = 24;
    if (count <= quarter)
        return;
    const int size = static_cast<int>(ticks.size());
    const int oldest = (next - count + size) % size;
    const double origin = ticks[static_cast<size_t>(oldest)];
    const double meanIndex = (count - 1) * 0.5;
    double meanTime = 0.0;
    for (int i = 0; i < count; ++i)
        meanTime += ticks[static_cast<size_t>((oldest + i) % size)] - origin;
    meanTime /= count;
    double covariance = 0.0, variance = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const double di = i - meanIndex;
        covariance += di * (ticks[static_cast<size_t>((oldest + i) % size)] - origin - meanTime);
        variance += di * di;
    }
    const double period = covariance / variance;
    if (!(period > 0.0))
        return;
    const double estimate = juce::jlimit(lowestBpm, highestBpm, 60.0 / (quarter * period));
    const double held = clockTempo.load(std::memory_order_relaxed);
    if (held <= 0.0 || std::abs(estimate - held) > 0.25)
        clockTempo.store(std::round(estimate * 10.0) / 10.0, std::memory_order_relaxed);
}

} // namespace corvane
