// Writing the rendered audio as a WAV file.

#include "PluginHost.h"

namespace corvane::host
{

bool writeWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, juce::String& error)
{
    const juce::TemporaryFile temporary(file);
    {
        auto stream = std::make_unique<juce::FileOutputStream>(temporary.getFile());
        if (!stream->openedOk())
        {
            error = "cannot write " + file.getFullPathName();
            return false;
        }
        // 32 bits per sample makes JUCE's WAV writer store IEEE floats.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(stream.get(), sampleRate, static_cast<unsigned int>(audio.getNumChannels()), 32, {}, 0));
        if (writer == nullptr)
        {
            error = "cannot write WAV data to " + file.getFullPathName();
            return false;
        }
        stream.release(); // the writer owns the stream now
        if (!writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples()))
        {
            error = "cannot write WAV data to " + file.getFullPathName();
            return false;
        }
    }
    if (!temporary.overwriteTargetFileWithTemporary())
    {
        error = "cannot move the finished WAV to " + file.getFullPathName();
        return false;
    }
    return true;
}

} // namespace corvane::host
