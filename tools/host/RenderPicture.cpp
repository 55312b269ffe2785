/*
 * Draws a rendered buffer as one PNG picture, 1200 pixels wide and 612 high (32 + 220 + 360). It
 * holds a header line with the title, length and sample rate, a waveform strip of the first two
 * channels, and a spectrogram of the channels' mean. writePicture paints all three into one image
 * through a single Graphics context, then hands the image to the shared PNG writer and reports
 * failure through error.
 */
#include "PluginHost.h"

#include "tools/common/PngFile.h"
#include "tools/common/Spectrogram.h"

#include <cmath>

namespace corvane::host
{

namespace
{
constexpr int pictureWidth = 1200;
constexpr int waveHeight = 220;
constexpr int spectrogramHeight = 360;
constexpr int headerHeight = 32;

void drawWaveform(juce::Graphics& g, const juce::AudioBuffer<float>& audio, juce::Rectangle<int> area)
{
    g.setColour(juce::Colour(0xff1b1f27));
    g.fillRect(area);
    g.setColour(juce::Colour(0xff3a4150));
    g.drawHorizontalLine(area.getCentreY(), static_cast<float>(area.getX()), static_cast<float>(area.getRight()));

    const int numSamples = audio.getNumSamples();
    if (numSamples == 0)
        return;
    const float halfHeight = static_cast<float>(area.getHeight()) * 0.5f;
    const juce::Colour colours[] = { juce::Colour(0xff4fc3f7), juce::Colour(0xffffb74d) };
    for (int c = 0; c < std::min(2, audio.getNumChannels()); ++c)
    {
        g.setColour(colours[c].withAlpha(0.75f));
        const float* data = audio.getReadPointer(c);
        for (int x = 0; x < area.getWidth(); ++x)
        {
            // Each pixel column covers samples [x·n/w, (x+1)·n/w), at least one: with 48000
            // samples over 1200 columns, column 3 reads samples 120 to 159. The 64-bit product
            // keeps x·n from overflowing for long renders, and where n is smaller than the width
            // neighbouring columns repeat a sample.
            const int begin = static_cast<int>(static_cast<int64_t>(x) * numSamples / area.getWidth());
            const int end = std::max(begin + 1, static_cast<int>(static_cast<int64_t>(x + 1) * numSamples / area.getWidth()));
            // Starting both at zero makes each column's bar include the centre line, even for a
            // column whose samples all lie on one side of it.
            float low = 0.0f, high = 0.0f;
            for (int i = begin; i < std::min(end, numSamples); ++i)
            {
                low = std::min(low, data[i]);
                high = std::max(high, data[i]);
            }
            // Samples beyond full scale are clamped so that the bar stays inside the strip.
            const float top = static_cast<float>(area.getCentreY()) - juce::jlimit(-1.0f, 1.0f, high) * halfHeight;
            const float bottom = static_cast<float>(area.getCentreY()) - juce::jlimit(-1.0f, 1.0f, low) * halfHeight;
            g.drawVerticalLine(area.getX() + x, top, std::max(bottom, top + 1.0f));
        }
    }
}

// Dark at 0, purple at 0.5 and yellow at 1, each half a straight blend: a level of 0.25 lies
// halfway between dark and purple.
juce::Colour heat(float level) // level 0..1
{
    level = juce::jlimit(0.0f, 1.0f, level);
    if (level < 0.5f)
        return juce::Colour(0xff0b0d12).interpolatedWith(juce::Colour(0xff7b2cbf), level * 2.0f);
    return juce::Colour(0xff7b2cbf).interpolatedWith(juce::Colour(0xffffe066), (level - 0.5f) * 2.0f);
}

void drawSpectrogram(juce::Graphics& g, const juce::AudioBuffer<float>& audio, double sampleRate, juce::Rectangle<int> area)
{
    // The channels' mean, from 30 Hz at the bottom to Nyquist at the top, in
    // dB of full scale (a full-scale sine reads 0 dB), 100 dB of range.
    std::vector<float> mono(static_cast<size_t>(audio.getNumSamples()), 0.0f);
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            mono[static_cast<size_t>(i)] += audio.getSample(c, i) / static_cast<float>(audio.getNumChannels());
    constexpr int order = 11;
    const auto grid = tools::spectrogramOf(mono.data(), mono.size(), sampleRate, area.getWidth(), area.getHeight(), 30.0f,
                                           static_cast<float>(sampleRate * 0.5), order);
    juce::Image picture(juce::Image::RGB, area.getWidth(), area.getHeight(), true);
    for (int x = 0; x < grid.width; ++x)
        for (int y = 0; y < grid.height; ++y)
        {
            // The grid's value is scaled by half of 2^order (1024 here) before it becomes dB. The
            // -100 dB floor maps to level 0 and 0 dB to level 1, so -40 dB gives (-40 + 100) / 100
            // = 0.6, just past purple toward yellow.
            const float magnitude = grid.at(x, y) / (static_cast<float>(1 << order) * 0.5f);
            picture.setPixelAt(x, y, heat((juce::Decibels::gainToDecibels(magnitude, -100.0f) + 100.0f) / 100.0f));
        }
    g.drawImageAt(picture, area.getX(), area.getY());
}
} // namespace

bool writePicture(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, const juce::String& title,
                  juce::String& error)
{
    const int height = headerHeight + waveHeight + spectrogramHeight;
    juce::Image image(juce::Image::RGB, pictureWidth, height, true);
    {
        // The Graphics context lives only in this block, so it is released before the image is
        // encoded.
        juce::Graphics g(image);
        g.fillAll(juce::Colour(0xff101217));
        g.setColour(juce::Colour(0xffe6e9ef));
        g.setFont(juce::FontOptions(16.0f));
        const double seconds = audio.getNumSamples() / sampleRate;
        // At 48000 Hz the header gives the top of the spectrogram as 24.0 kHz.
        g.drawText(title + "   " + juce::String(seconds, 2) + " s at " + juce::String(sampleRate, 0) +
                       " Hz   (waveform: left blue, right orange; spectrogram 30 Hz .. " +
                       juce::String(sampleRate * 0.5 / 1000.0, 1) + " kHz, log)",
                   juce::Rectangle<int>(8, 0, pictureWidth - 16, headerHeight), juce::Justification::centredLeft);
        drawWaveform(g, audio, { 0, headerHeight, pictureWidth, waveHeight });
        drawSpectrogram(g, audio, sampleRate, { 0, headerHeight + waveHeight, pictureWidth, spectrogramHeight });
    }

    const auto written = tools::writePngFile(image, file);
    if (!written)
        error = "cannot write the PNG file " + file.getFullPathName();
    return written;
}

} // namespace corvane::host
