/*
 * Shows the newest mono output from the ring the audio thread writes. A timer calls takeFrame,
 * which gets the window start from computeFrame, copies 512 samples, and compares them and the
 * four texts with what is shown. paint draws only that stored copy, so the picture is exactly what
 * was compared. The timer drops to 100 ms after 30 unchanged looks and returns to 33 ms on any
 * change.
 */
#include "Oscilloscope.h"

#include "Palette.h"

namespace corvane::ui
{

Oscilloscope::Oscilloscope(EditorModel& source) : model(source) { startTimer(movingInterval); }

Oscilloscope::~Oscilloscope() { stopTimer(); }

void Oscilloscope::timerCallback()
{
    // 30 looks a second while the picture moves; after a second without a
    // change, 10 (a sound that starts then shows within 0.1 s).
    const auto change = takeFrame();
    if (change == Change::none)
    {
        // At 30 looks of 33 ms, about one second, the timer slows down. The count goes on past 30,
        // so this restart happens only once per still spell.
        if (++unchangedLooks == 30)
            startTimer(restingInterval);
        return;
    }
    // With the same texts, only the trace's screen has changed.
    if (change == Change::trace)
        repaint(traceArea().getSmallestIntegerContainer());
    else
        repaint();
    unchangedLooks = 0;
    // The timer is restarted only when it was slowed, so it is not reset on every tick.
    if (getTimerInterval() != movingInterval)
        startTimer(movingInterval);
}

Oscilloscope::Change Oscilloscope::takeFrame()
{
    const auto frame = computeFrame();
    const auto& ring = model.getScopeBuffer();
    std::array<float, windowSize> samples;
    // Masking with scopeSize - 1 wraps the index into the ring. The slots are read one by one with
    // relaxed loads while the audio thread may still be writing.
    for (uint32_t j = 0; j < static_cast<uint32_t>(windowSize); ++j)
        samples[j] = ring[(frame.start + j) & (scopeSize - 1)].load(std::memory_order_relaxed);
    // Until something has been shown, sameTexts is false, so the first frame always counts as
    // everything.
    const bool sameTexts = hasShown && frame.headerLeft == shownFrame.headerLeft && frame.headerRight == shownFrame.headerRight &&
                           frame.footerLeft == shownFrame.footerLeft && frame.footerRight == shownFrame.footerRight;
    const auto change = !sameTexts ? Change::everything : (samples != shownSamples ? Change::trace : Change::none);
    shownFrame = frame;
    shownSamples = samples;
    hasShown = true;
    return change;
}

Oscilloscope::Frame Oscilloscope::computeFrame() const
{
    const auto& ring = model.getScopeBuffer();
    const auto sample = [&ring](uint32_t n) { return ring[n & (scopeSize - 1)].load(std::memory_order_relaxed); };
    const uint32_t w = model.getScopeWritePosition();

    Frame frame;
    // Unsigned arithmetic wraps, so a write position below 512 still masks to valid slots. Without
    // a crossing, the window is the newest 512 samples.
    frame.start = w - windowSize;
    // Starting at back = 513 puts the window start at w - 512 at the latest, so its last sample is
    // w - 1, the newest written. The loop ends at back = 1023, a start of w - 1022. The first
    // match is the newest crossing.
    for (uint32_t back = windowSize + 1; back <= 1023; ++back)
    {
        const uint32_t c = w - back;
        if (sample(c) <= 0.0f && sample(c + 1) > 0.0f)
        {
            frame.start = c + 1;
            frame.triggered = true;
            break;
        }
    }
    for (uint32_t j = 0; j < windowSize; ++j)
        frame.peak = std::max(frame.peak, std::abs(sample(frame.start + j)));

    const double rate = model.getProcessor().getSampleRate();
    frame.headerLeft = "OUTPUT / OSCILLOSCOPE";
    // A peak of 0.0001 is -80 dB; anything quieter counts as idle.
    frame.headerRight = frame.peak > 0.0001f ? "SIGNAL ACTIVE" : "IDLE / PLAY A MIDI NOTE";
    // At 48000 Hz, 512000 / 48000 gives "10.7 ms". A sample rate of 0 shows only the sample count.
    frame.footerLeft = rate > 0.0 ? juce::String(512000.0 / rate, 1) + " ms / 512 SAMPLES" : juce::String("512 SAMPLES");
    frame.footerRight = frame.triggered ? "RISING EDGE / POST FX / MONO SUM" : "POST FX / MONO SUM";
    return frame;
}

juce::Rectangle<float> Oscilloscope::traceArea() const
{
    auto p = getLocalBounds()
                 .toFloat()
                 .reduced(1.0f)
                 .withTrimmedLeft(12.0f)
                 .withTrimmedRight(12.0f)
                 .withTrimmedTop(25.0f)
                 .withTrimmedBottom(25.0f);
    // The trims take 26 px across and 52 px down, so a small scope would get a negative size; it
    // is clamped to zero.
    p.setWidth(std::max(0.0f, p.getWidth()));
    p.setHeight(std::max(0.0f, p.getHeight()));
    return p;
}

void Oscilloscope::paint(juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat().reduced(1.0f);
    g.setColour(screenColour);
    g.fillRoundedRectangle(b, 4.0f);
    g.setColour(accentColour);
    g.drawRoundedRectangle(b, 4.0f, 1.0f);

    const auto p = traceArea();

    g.setColour(accentColour.withAlpha(0.3f));
    // There are ten divisions across and four down, and the centre line is redrawn brighter as
    // zero.
    for (int i = 0; i <= 10; ++i)
    {
        const auto x = static_cast<int>(p.getX() + static_cast<float>(i) * p.getWidth() / 10.0f);
        g.drawVerticalLine(x, p.getY(), p.getBottom());
    }
    for (int i = 0; i <= 4; ++i)
    {
        const auto y = static_cast<int>(p.getY() + static_cast<float>(i) * p.getHeight() * 0.25f);
        g.drawHorizontalLine(y, p.getX(), p.getRight());
    }
    g.setColour(accentColour);
    g.drawHorizontalLine(static_cast<int>(p.getY() + p.getHeight() * 0.5f), p.getX(), p.getRight());

    // paint can run before the first timer tick, so the first frame is taken here. After that,
    // only the timer takes frames.
    if (!hasShown)
        takeFrame();
    const auto& frame = shownFrame;
    const float mid = p.getY() + p.getHeight() * 0.5f;
    juce::Path trace;
    for (uint32_t j = 0; j < static_cast<uint32_t>(windowSize); ++j)
    {
        const float s = shownSamples[j];
        // Dividing by 511 puts sample 0 on the left edge and sample 511 on the right.
        const float x = p.getX() + static_cast<float>(j) * p.getWidth() / 511.0f;
        // Samples are clamped to ±1; a full-scale sample reaches 46% of the height from the
        // middle, which leaves a 4% margin.
        const float y = mid - p.getHeight() * juce::jlimit(-1.0f, 1.0f, s) * 0.46f;
        if (j == 0)
            trace.startNewSubPath(x, y);
        else
            trace.lineTo(x, y);
    }
    {
        juce::Graphics::ScopedSaveState saved(g);
        // The clip keeps the 5 px glow off the text rows.
        g.reduceClipRegion(p.toNearestInt());
        g.setColour(traceColour.withAlpha(0.12f));
        g.strokePath(trace, juce::PathStrokeType(5.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        g.setColour(traceColour);
        g.strokePath(trace, juce::PathStrokeType(1.3f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    g.setColour(traceColour);
    g.setFont(juce::FontOptions(10.0f));
    // Text rows of up to 24 px sit at the frame's top and bottom, lined up with the trace's left
    // and right edges.
    const float rowHeight = std::min(24.0f, b.getHeight());
    const juce::Rectangle<float> header(p.getX(), b.getY(), p.getWidth(), rowHeight);
    const juce::Rectangle<float> footer(p.getX(), b.getBottom() - rowHeight, p.getWidth(), rowHeight);
    g.drawText(frame.headerLeft, header, juce::Justification::centredLeft, true);
    g.drawText(frame.headerRight, header, juce::Justification::centredRight, true);
    g.drawText(frame.footerLeft, footer, juce::Justification::centredLeft, true);
    g.drawText(frame.footerRight, footer, juce::Justification::centredRight, true);
}

} // namespace corvane::ui
