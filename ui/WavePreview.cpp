/*
 * Draws a two-cycle sketch of one sound source's shape from three live parameter values. The
 * constructor keeps atomic pointers to the shape, level and pulse-width values for reading. It
 * also makes one ParameterAttachment per value, and that attachment only triggers a repaint. paint
 * reads the values through shapeValues, which builds 180 points, then strokes them under a
 * caption.
 */
#include "WavePreview.h"

#include "Palette.h"

#include <cmath>

namespace corvane::ui
{

WavePreview::WavePreview(EditorModel& model, Param wave, Param level, const juce::String& captionText)
    : waveParameter(wave), levelParameter(level), caption(captionText)
{
    auto& state = model.getParameterState();
    // Slot order matters: shapeValues reads index 0 as the shape, 1 as the level and 2 as the
    // pulse width. Every preview watches pulseWidth, so even the noise and sub previews repaint
    // when it changes.
    const Param drawnFrom[] = { waveParameter, levelParameter, Param::pulseWidth };
    for (size_t i = 0; i < attachments.size(); ++i)
    {
        drawnValues[i] = state.getRawParameterValue(idOf(drawnFrom[i]));
        attachments[i] =
            std::make_unique<juce::ParameterAttachment>(*state.getParameter(idOf(drawnFrom[i])), [this](float) { repaint(); });
    }
}

WavePreview::~WavePreview() = default;

std::array<float, WavePreview::numPoints> WavePreview::shapeValues() const
{
    const float choice = drawnValues[0]->load();
    const float level = drawnValues[1]->load();
    const float pulseWidth = drawnValues[2]->load();
    const bool noise = waveParameter == Param::noiseType;
    const bool sub = waveParameter == Param::subWave;
    // The sub-oscillator's square is a pulse at half duty, as in the engine.
    const OscWave shape = sub ? oscWaveOf(choiceOf<SubWave>(choice)) : choiceOf<OscWave>(choice);
    // Only the sub preview ignores the pulse-width parameter and uses half duty.
    const float threshold = sub ? 0.5f : pulseWidth;

    std::array<float, numPoints> values{};
    for (int i = 0; i < numPoints; ++i)
    {
        const auto t = static_cast<float>(i);
        // This is the phase of point t over two cycles. t = 0 gives 0, point 90 has just wrapped
        // to about 0.006, and t = 179 gives exactly 2, which wraps to 0.
        const float f = std::fmod(2.0f * t / 179.0f, 1.0f);
        float v = 0.0f;
        if (noise)
        {
            if (choiceOf<NoiseType>(choice) == NoiseType::white)
            {
                const float x = std::sin(12.9898f * t) * 43758.547f;
                // White noise is drawn as a fixed pseudo-random sequence: the fractional part of a
                // scaled sine of t, mapped to -1..1. The sketch therefore looks the same on every
                // repaint.
                v = 2.0f * (x - std::floor(x)) - 1.0f;
            }
            else
            {
                // Other noise colours draw a smooth sum of two slow sines, whose size never
                // exceeds 0.25 + 0.45 = 0.7.
                v = 0.25f * std::sin(0.73f * t) + 0.45f * std::sin(0.21f * t);
            }
        }
        else if (shape == OscWave::saw)
            v = 2.0f * f - 1.0f;
        else if (shape == OscWave::pulse)
            v = f < threshold ? 1.0f : -1.0f;
        else if (shape == OscWave::triangle)
            v = 1.0f - 4.0f * std::abs(f - 0.5f);
        else
            v = std::sin(juce::MathConstants<float>::twoPi * f);
        // Scaling by the level makes a silent source draw as a flat line.
        values[static_cast<size_t>(i)] = v * level;
    }
    return values;
}

void WavePreview::paint(juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat().reduced(2.0f);
    g.setColour(screenColour);
    g.fillRect(b);
    g.setColour(accentColour);
    g.drawRect(b, 1.0f);

    // The caption strip is 16 high, or the whole box if the box is shorter.
    const float t = std::min(16.0f, b.getHeight());
    g.setColour(traceColour);
    g.setFont(juce::FontOptions(9.0f));
    g.drawText(caption, juce::Rectangle<float>(b.getX(), b.getY(), b.getWidth(), t), juce::Justification::centred, true);

    const juce::Rectangle<float> p(b.getX() + 5.0f, b.getY() + t + 4.0f, std::max(0.0f, b.getWidth() - 10.0f),
                                   std::max(0.0f, b.getHeight() - t - 8.0f));
    const float mid = p.getY() + p.getHeight() * 0.5f;
    g.setColour(accentColour.withAlpha(0.4f));
    g.drawHorizontalLine(static_cast<int>(mid), p.getX(), p.getRight());

    const auto values = shapeValues();
    juce::Path path;
    for (int i = 0; i < numPoints; ++i)
    {
        // Dividing by 179 puts the first of the 180 points on the left edge and the last on the
        // right.
        const float x = p.getX() + p.getWidth() * static_cast<float>(i) / 179.0f;
        // A value of ±1 reaches 42 percent of the plot height from the midline. Because y grows
        // downward, positive values are drawn upward.
        const float y = mid - values[static_cast<size_t>(i)] * p.getHeight() * 0.42f;
        if (i == 0)
            path.startNewSubPath(x, y);
        else
            path.lineTo(x, y);
    }
    g.setColour(traceColour);
    g.strokePath(path, juce::PathStrokeType(1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

} // namespace corvane::ui
