// Offline rendering, block by block, with MIDI and parameter changes placed to the sample.

#include "PluginHost.h"

#include <algorithm>

namespace corvane::host
{

namespace
{
// Reports a playing transport at one fixed tempo; render writes position before each block, so the
// plug-in sees that block's first sample.
class FixedTempoPlayHead final : public juce::AudioPlayHead
{
public:
    FixedTempoPlayHead(double tempo, double rate) : bpm(tempo), sampleRate(rate) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm(bpm);
        info.setIsPlaying(true);
        info.setTimeInSamples(position);
        info.setTimeInSeconds(static_cast<double>(position) / sampleRate);
        // Quarter notes elapsed at the fixed tempo: 48000 samples at 48 kHz and 120 bpm give 1 s ×
        // 2 beats per second = 2.0.
        info.setPpqPosition(static_cast<double>(position) / sampleRate * bpm / 60.0);
        info.setTimeSignature(juce::AudioPlayHead::TimeSignature{});
        return info;
    }

    int64_t position = 0;

private:
    double bpm;
    double sampleRate;
};
} // namespace

juce::AudioBuffer<float> render(juce::AudioPluginInstance& instance, const std::vector<TimedMidi>& events,
                                const RenderSettings& settings, const std::vector<TimedParameterChange>& changes)
{
    FixedTempoPlayHead playHead(settings.bpm, settings.sampleRate);
    instance.setPlayHead(&playHead);
    instance.setNonRealtime(true);
    instance.prepareToPlay(settings.sampleRate, settings.blockSize);

    // processBlock uses one buffer for inputs and outputs, so the block gets the wider channel
    // count; inputs hear silence because the block is cleared each time, and only the output
    // channels are copied out.
    const int channels = std::max(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    const int outputs = instance.getTotalNumOutputChannels();
    juce::AudioBuffer<float> output(outputs, static_cast<int>(settings.numSamples));
    juce::AudioBuffer<float> block(channels, settings.blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize(static_cast<size_t>(maxEventsPerBlock) * 16);

    size_t nextEvent = 0, nextChange = 0;
    for (int64_t start = 0; start < settings.numSamples;)
    {
        // Changes due by now are set before the block, as a host sets automation.
        for (; nextChange < changes.size() && changes[nextChange].samplePosition <= start; ++nextChange)
            changes[nextChange].parameter->setValueNotifyingHost(changes[nextChange].normalisedValue);

        // A block ends at the block size, at the end of the render or at the next due parameter
        // change, whichever comes first. With 512-sample blocks and a change at 300, the first
        // block is 0..300, and the change is applied as the next block starts.
        int64_t end = std::min<int64_t>(start + settings.blockSize, settings.numSamples);
        if (nextChange < changes.size())
            end = std::min(end, changes[nextChange].samplePosition);
        // A block that would carry too many events ends before the sample of the first one too many.
        int count = 0;
        for (size_t e = nextEvent; e < events.size() && events[e].samplePosition < end; ++e)
            if (++count > maxEventsPerBlock)
            {
                // With a limit of 2 and events at 10, 20 and 30, the block ends at 30 and that
                // event opens the next block; start + 1 keeps each block at least one sample long,
                // so the loop always advances.
                end = std::max(start + 1, events[e].samplePosition);
                break;
            }

        const int length = static_cast<int>(end - start);
        block.setSize(channels, length, false, false, true);
        block.clear();
        midi.clear();
        for (; nextEvent < events.size() && events[nextEvent].samplePosition < end; ++nextEvent)
            midi.addEvent(events[nextEvent].message,
                          static_cast<int>(std::max<int64_t>(0, events[nextEvent].samplePosition - start)));
        playHead.position = start;
        instance.processBlock(block, midi);
        for (int c = 0; c < outputs; ++c)
            output.copyFrom(c, static_cast<int>(start), block, c, 0, length);
        start = end;
    }

    // The play head is a local of this function, so it is detached before it goes out of scope.
    instance.releaseResources();
    instance.setPlayHead(nullptr);
    return output;
}

// Length of the longest run of equal sample positions, so events must be sorted by time: positions
// 0, 0, 5, 5, 5 give 3.
int mostEventsOnOneSample(const std::vector<TimedMidi>& events)
{
    int most = 0;
    for (size_t i = 0; i < events.size();)
    {
        size_t j = i;
        while (j < events.size() && events[j].samplePosition == events[i].samplePosition)
            ++j;
        most = std::max(most, static_cast<int>(j - i));
        i = j;
    }
    return most;
}

} // namespace corvane::host
