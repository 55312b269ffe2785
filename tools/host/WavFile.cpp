// Writing the rendered audio as a WAV file.

#include "PluginHost.h"

#include "tools/common/AtomicFile.h"

namespace corvane::host
{

bool writeWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, juce::String& error)
{
    const auto written = tools::writeFileAtomically(
        file,
        [&](const juce::File& temporary)
        {
            auto stream = std::make_unique<juce::FileOutputStream>(temporary);
            if (!stream->openedOk())
                return false;
            // 32 bits per sample makes JUCE's WAV writer store IEEE floats.
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer(
                wav.createWriterFor(stream.get(), sampleRate, static_cast<unsigned int>(audio.getNumChannels()), 32, {}, 0));
            if (writer == nullptr)
                return false;
            stream.release(); // the writer owns the stream now
            return writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
        });
    if (!written)
        error = "cannot write the WAV file " + file.getFullPathName();
    return written;
}

} // namespace corvane::host
