// Pictures of sounds rendered by the plug-in's own processor (wave shapes,
// filter responses, an envelope, the gate over a bar, the presets'
// spectrograms) and of the macros' laws, drawn from the code's own functions.

#include "Pictures.h"
#include "Plot.h"
#include "Sounds.h"

#include "engine/EngineParams.h"
#include "model/MacroLaws.h"
#include "tools/common/Spectrogram.h"

#include <functional>

namespace corvane::manual
{

// Draws the manual's measured pictures. Most functions build settings from neutral() with a few
// overrides, play them with render(), reduce the sound with twoPeriods, powerSpectrum and
// bandPower, or levelCurve, and plot the result with Plot on a fresh canvas. macroLaws renders
// nothing: it samples the macro law functions from the parameters' defaults. spectrogram colours
// the magnitude grid from spectrogramOf, one cell per pixel, in 3 dB steps. The functions share no
// state and can be called in any order.
juce::Image waveShapes()
{
    using P = Param;
    // One panel: its settings, the MIDI note played and the frequency used to cut two periods.
    // Note 45 is 110 Hz in standard tuning; the sub rows play note 57 (220 Hz), so their
    // octave-down sub is again 110 Hz.
    struct Shape
    {
        const char* title;
        std::vector<Setting> settings;
        int note;
        double hz;
    };
    const std::vector<Shape> shapes = {
        { "Oscillator: Saw", with(neutral(), { { P::osc1Wave, 0.0f }, { P::osc1Level, 1.0f } }), 45, 110.0 },
        { "Oscillator: Pulse (width 0.5)", with(neutral(), { { P::osc1Wave, 1.0f }, { P::osc1Level, 1.0f } }), 45, 110.0 },
        { "Oscillator: Triangle", with(neutral(), { { P::osc1Wave, 2.0f }, { P::osc1Level, 1.0f } }), 45, 110.0 },
        { "Oscillator: Sine", with(neutral(), { { P::osc1Wave, 3.0f }, { P::osc1Level, 1.0f } }), 45, 110.0 },
        { "Sub: Square, one octave down", with(neutral(), { { P::subWave, 0.0f }, { P::subLevel, 1.0f } }), 57, 110.0 },
        { "Sub: Sine, one octave down", with(neutral(), { { P::subWave, 1.0f }, { P::subLevel, 1.0f } }), 57, 110.0 },
    };
    auto image = canvas(960, 420);
    juce::Graphics g(image);
    for (size_t i = 0; i < shapes.size(); ++i)
    {
        const auto& s = shapes[i];
        // The note is held from 0 to 1 s and 0.6 s is rendered; the periods are taken from 0.4 s
        // on, well inside the held note.
        const auto sound = render(s.settings, { { 0.0, 1.0, s.note } }, 0.6);
        const auto cycle = twoPeriods(sound, 0.4, s.hz);
        // Each cycle is scaled to a peak of 1 so shapes at different levels fill the same height;
        // the 1e-6 floor keeps a silent cycle from dividing by zero.
        float peak = 1e-6f;
        for (float v : cycle)
            peak = std::max(peak, std::abs(v));
        std::vector<float> xs, ys;
        for (size_t k = 0; k < cycle.size(); ++k)
        {
            // x counts periods: sample k of n maps to 2k/n, so the two cycles span 0 to 2.
            xs.push_back(static_cast<float>(k) / static_cast<float>(cycle.size()) * 2.0f);
            ys.push_back(cycle[k] / peak);
        }
        // Six panels in three columns and two rows; for i = 4, col 1 and row 1 put the plot at x
        // 333, y 240.
        const float col = static_cast<float>(i % 3), row = static_cast<float>(i / 3);
        // The y range of ±1.15 leaves room above and below the normalised peaks.
        Plot plot{ g, { 20.0f + col * 313.0f, 40.0f + row * 200.0f, 295.0f, 150.0f }, 0.0f, 2.0f, -1.15f, 1.15f };
        plot.frame(s.title);
        // The zero line is drawn first so the wave lies over it.
        plot.line({ 0.0f, 2.0f }, { 0.0f, 0.0f }, grid, 1.0f);
        plot.line(xs, ys, ui::accentColour, 2.0f);
    }
    return image;
}

juce::Image filterResponses()
{
    using P = Param;
    // The noise source alone at full level, through the open filter of neutral().
    const auto noise = with(neutral(), { { P::noiseType, 0.0f }, { P::noiseLevel, 1.0f } });
    const std::vector<Note> held = { { 0.0, 4.0, 69 } };
    // The unfiltered spectrum is the reference: each curve is the filtered band power divided by
    // this one, so the noise's own spectrum cancels and only the filter's response remains.
    // Spectra are taken from 0.2 s on.
    const auto reference = powerSpectrum(render(noise, held, 3.0), 0.2);
    auto image = canvas(960, 360);
    juce::Graphics g(image);
    // shades and resonances are indexed together by r.
    const juce::Colour shades[] = { juce::Colour(0xFF2E6B8F), ui::accentColour, calloutColour };
    const float resonances[] = { 0.0f, 0.5f, 0.9f };
    for (int type = 0; type < 2; ++type)
    {
        // A log frequency axis from 20 Hz to 20 kHz and -60 to +24 dB; type 0 is placed at x 60,
        // type 1 at x 520.
        Plot plot{
            g, { 60.0f + static_cast<float>(type) * 460.0f, 40.0f, 400.0f, 260.0f }, 20.0f, 20000.0f, -60.0f, 24.0f, true
        };
        plot.frame(type == 0 ? "Ladder 24 (low pass), cutoff 1 kHz" : "State Variable 12, Low Pass, cutoff 1 kHz");
        // Grid lines at -48, -36, -24, -12, 0 and +12 dB, labelled 30 px left of the plot.
        for (float db = -48.0f; db <= 12.0f; db += 12.0f)
        {
            plot.line({ 20.0f, 20000.0f }, { db, db }, grid, 1.0f);
            plot.label(juce::String(static_cast<int>(db)) + " dB", plot.area.getX() - 30.0f, plot.py(db));
        }
        // Vertical grid lines at each decade, labelled below the plot.
        for (float hz : { 100.0f, 1000.0f, 10000.0f })
        {
            plot.line({ hz, hz }, { -60.0f, 24.0f }, grid, 1.0f);
            plot.label(hz >= 1000.0f ? juce::String(static_cast<int>(hz / 1000.0f)) + " kHz"
                                     : juce::String(static_cast<int>(hz)) + " Hz",
                       plot.px(hz), plot.area.getBottom() + 12.0f);
        }
        for (int r = 0; r < 3; ++r)
        {
            // filterType takes the loop index (0 and 1, as the titles name them), with the cutoff
            // at 1 kHz and only the resonance changing between curves.
            const auto filtered = powerSpectrum(render(with(noise, { { P::filterType, static_cast<float>(type) },
                                                                     { P::svMode, 0.0f },
                                                                     { P::cutoff, 1000.0f },
                                                                     { P::resonance, resonances[r] } }),
                                                       held, 3.0),
                                                0.2);
            std::vector<float> xs, ys;
            // Points step by a factor of 1.03, about half a semitone, giving some 220 points from
            // 25 Hz to 18 kHz.
            for (float hz = 25.0f; hz < 18000.0f; hz *= 1.03f)
            {
                xs.push_back(hz);
                // 10·log10 of the power ratio gives dB; the 1e-12 floors keep the log finite when
                // a band holds no power.
                ys.push_back(10.0f *
                             std::log10(std::max(1e-12f, bandPower(filtered, hz)) / std::max(1e-12f, bandPower(reference, hz))));
            }
            // A curve ends where it leaves the plot (it goes on falling).
            plot.line(xs, ys, shades[r], 2.0f, Plot::Beyond::cut);
            // The legend row matches the curve's index, its value written with one decimal, e.g.
            // "resonance 0.5".
            plot.legend(r, "resonance " + juce::String(resonances[r], 1), shades[r]);
        }
    }
    return image;
}

juce::Image envelopePicture()
{
    using P = Param;
    // The same constants set the amplitude envelope and place the shaded stages, so changing one
    // value moves both the sound and its bands.
    const float attack = 0.25f, decay = 0.35f, sustain = 0.5f, release = 0.6f;
    // Key down at 0.1 s, key up at 1.4 s; rendering 2.3 s leaves time after the release band ends
    // at 2.0 s.
    const double on = 0.1, off = 1.4;
    const auto sound = render(with(neutral(), { { P::osc1Wave, 3.0f },
                                                { P::osc1Level, 1.0f },
                                                { P::ampA, attack },
                                                { P::ampD, decay },
                                                { P::ampS, sustain },
                                                { P::ampR, release } }),
                              { { on, off, 57 } }, 2.3);
    // Windows of 240 samples (5 ms at 48 kHz) give 460 points over 2.3 s.
    const auto level = levelCurve(sound, 240);
    auto image = canvas(960, 360);
    juce::Graphics g(image);
    Plot plot{ g, { 70.0f, 40.0f, 860.0f, 230.0f }, 0.0f, 2.3f, 0.0f, 1.1f };
    plot.frame("Amplitude envelope: attack 0.25 s, decay 0.35 s, sustain 0.5, release 0.6 s");
    plot.xAxis(
        { 0.0f, 0.5f, 1.0f, 1.5f, 2.0f }, [](float t) { return juce::String(t, 1) + " s"; }, "time (s)");
    plot.yAxis(
        { 0.0f, 0.5f, 1.0f }, [](float v) { return juce::String(v, 1); }, "level");
    // Edges at 0.1, 0.35, 0.7, 1.4 and 2.0 s; stage s is shaded between edges s and s + 1, so
    // Sustain spans 0.7 to 1.4 s.
    const float edges[] = { static_cast<float>(on), static_cast<float>(on) + attack, static_cast<float>(on) + attack + decay,
                            static_cast<float>(off), static_cast<float>(off) + release };
    const char* names[] = { "Attack", "Decay", "Sustain", "Release" };
    for (int s = 0; s < 4; ++s)
    {
        // Neighbouring stages alternate between two faint colours.
        g.setColour((s % 2 == 0 ? ui::accentColour : juce::Colour(0xFF2E6B8F)).withAlpha(0.10f));
        g.fillRect(juce::Rectangle<float>::leftTopRightBottom(plot.px(edges[s]), plot.area.getY(), plot.px(edges[s + 1]),
                                                              plot.area.getBottom()));
        plot.label(names[s], 0.5f * (plot.px(edges[s]) + plot.px(edges[s + 1])), plot.area.getY() + 12.0f);
    }
    // Both key labels sit at their edges near the plot's bottom.
    plot.label("key down", plot.px(edges[0]), plot.area.getBottom() - 10.0f);
    plot.label("key up", plot.px(edges[3]), plot.area.getBottom() - 10.0f);
    plot.line(level.seconds, level.levels, ui::inkColour, 2.0f);
    return image;
}

juce::Image gatePicture()
{
    using P = Param;
    // One level per 1/16 step, sixteen steps to the bar.
    const float levels[16] = { 1.0f, 0.2f, 0.6f, 0.2f, 1.0f, 0.0f, 0.6f, 0.2f, 1.0f, 0.2f, 0.6f, 0.2f, 0.8f, 0.5f, 0.3f, 0.1f };
    // The step counter moves with the arpeggiator; in Chord mode it plays the
    // held chord on every step, and the gate opens for the step's level.
    auto settings = with(neutral(), { { P::osc1Wave, 0.0f },
                                      { P::osc1Level, 0.8f },
                                      { P::osc2Level, 0.5f },
                                      { P::gateOn, 1.0f },
                                      { P::arpOn, 1.0f },
                                      { P::arpMode, 4.0f } });
    // The step levels come after the base settings; with() and render() let later settings win.
    for (int k = 0; k < 16; ++k)
        settings.push_back({ stepParam(k), levels[k] });
    // At 120 BPM a beat lasts 0.5 s.
    const double bar = 2.0; // 4 beats at 120 BPM
    // Three notes are held until 3 s, beyond the 2 s rendered, so no release shows in the bar.
    const auto sound = render(settings, { { 0.0, 3.0, 57 }, { 0.0, 3.0, 60 }, { 0.0, 3.0, 64 } }, bar);
    // Windows of 120 samples: a 0.125 s step (6000 samples) holds 50 of them.
    const auto level = levelCurve(sound, 120);
    auto image = canvas(960, 340);
    juce::Graphics g(image);
    Plot plot{ g, { 70.0f, 40.0f, 860.0f, 230.0f }, 0.0f, static_cast<float>(bar), 0.0f, 1.1f };
    plot.yAxis(
        { 0.0f, 0.5f, 1.0f }, [](float v) { return juce::String(v, 1); }, "level");
    // No ticks or values: the step numbers are drawn under each bar below instead.
    plot.xAxis({}, {}, "step (each a 1/16 note: 0.125 s at 120 BPM); bars: the step levels, line: the output's level");
    // The frame fills the area with paper, so it must come before the bars and the line drawn
    // inside it.
    plot.frame("Arpeggiator (Chord) and trance gate over one bar, 120 BPM, steps of 1/16: step levels and the output");
    for (int k = 0; k < 16; ++k)
    {
        // Step k spans k/8 to (k + 1)/8 s; for k = 3, 0.375 to 0.5 s.
        const float x0 = static_cast<float>(k) * static_cast<float>(bar) / 16.0f, x1 = x0 + static_cast<float>(bar) / 16.0f;
        g.setColour(ui::accentColour.withAlpha(0.25f));
        // A bar rises to its step level, inset 2 px each side so neighbouring bars stay apart.
        g.fillRect(juce::Rectangle<float>::leftTopRightBottom(plot.px(x0) + 2.0f, plot.py(levels[k]), plot.px(x1) - 2.0f,
                                                              plot.area.getBottom()));
        plot.label(juce::String(k + 1), 0.5f * (plot.px(x0) + plot.px(x1)), plot.area.getBottom() + 12.0f);
    }
    plot.line(level.seconds, level.levels, ui::inkColour, 1.6f);
    return image;
}

juce::Image macroLaws()
{
    using P = Param;
    // A parameter's default from its spec; each law is drawn with the other inputs at these
    // defaults.
    const auto d = [](P p) { return specOf(p).defaultValue; };
    struct Law
    {
        juce::String title;
        float lo, hi; // the y axis, in the setting's unit
        std::function<float(float)> law;
    };
    // Twelve laws, drawn in a grid of four columns and three rows.
    const std::vector<Law> laws = {
        { "Warmth: cutoff factor", 0.0f, 1.0f, [](float m) { return macro::cutoffHz(1.0f, m); } },
        { "Warmth: drive", 0.0f, 1.0f, [&](float m) { return macro::drive(d(P::drive), m, 0.0f); } },
        { "Grit: drive", 0.0f, 1.0f, [&](float m) { return macro::drive(d(P::drive), 0.0f, m); } },
        { "Grit: resonance", 0.0f, 1.0f, [&](float m) { return macro::resonance(d(P::resonance), m); } },
        { "Drift: detune (cents)", 0.0f, 50.0f, [&](float m) { return macro::detuneCents(d(P::detune), m); } },
        { "Drift: vibrato (cents)", 0.0f, 3.0f, [](float m) { return macro::driftVibratoCents(m); } },
        { "Width: unison spread", 0.0f, 1.0f, [&](float m) { return macro::spread(d(P::spread), m); } },
        { "Width: reverb width", 0.0f, 1.0f, [&](float m) { return macro::reverbWidth(d(P::reverbWidth), m); } },
        { "Space: reverb size", 0.0f, 1.0f, [&](float m) { return macro::reverbRoomSize(d(P::reverbSize), m); } },
        { "Space: reverb mix", 0.0f, 1.0f, [&](float m) { return macro::reverbMix(d(P::reverbMix), m); } },
        { "Space: delay mix", 0.0f, 1.0f, [&](float m) { return macro::delayMix(d(P::delayMix), m); } },
        // The pitch LFO's own depth, as the vibrato it gives (the limits page's unit).
        { "Drift: LFO vibrato (cents)", 0.0f, 0.04f,
          [&](float m) { return macro::pitchLfoDepth(d(P::lfo1Depth), m) * vibratoCentsPerDepth; } },
    };
    constexpr float cellWidth = 250.0f, cellHeight = 200.0f, plotWidth = 180.0f, plotHeight = 115.0f;
    auto image = canvas(1000, 620);
    juce::Graphics g(image);
    for (size_t i = 0; i < laws.size(); ++i)
    {
        const auto& law = laws[i];
        // For i = 9, col 1 and row 2 place the plot at x 305, y 440.
        const float col = static_cast<float>(i % 4), row = static_cast<float>(i / 4);
        Plot plot{ g,      { 55.0f + col * cellWidth, 40.0f + row * cellHeight, plotWidth, plotHeight },
                   0.0f,   1.0f,
                   law.lo, law.hi * 1.05f };
        plot.frame(law.title);
        std::vector<float> xs, ys;
        // 101 points, m from 0 to 1 in steps of 0.01.
        for (int k = 0; k <= 100; ++k)
        {
            const float m = static_cast<float>(k) / 100.0f;
            xs.push_back(m);
            ys.push_back(law.law(m));
        }
        plot.line(xs, ys, ui::accentColour, 2.0f);
        // Ticks at the low end, the middle and the top of the law's range, with no axis name.
        plot.yAxis({ law.lo, 0.5f * (law.lo + law.hi), law.hi }, [](float y) { return juce::String(y); }, {});
        plot.xAxis(
            { 0.0f, 0.5f, 1.0f }, [](float x) { return juce::String(x); }, law.title.upToFirstOccurrenceOf(":", false, false));
    }
    return image;
}

/** A spectrogram with its axes (log frequency 40 Hz .. 16 kHz, 60 dB of
    range in steps of 3 dB, which keeps the files small): time in seconds
    below, frequency at the left. */
juce::Image spectrogram(const std::vector<float>& sound)
{
    // The picture is 52 + 360 + 16 = 428 px wide and 8 + 112 + 40 = 160 px high, leaving room for
    // the axes at the left and below.
    constexpr int width = 360, height = 112, left = 52, top = 8;
    constexpr float lowHz = 40.0f, highHz = 16000.0f;
    // One magnitude per pixel of the width × height grid.
    const auto magnitudes = tools::spectrogramOf(sound.data(), sound.size(), sampleRate, width, height, lowHz, highHz);
    auto image = canvas(left + width + 16, top + height + 40);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
        {
            // dB relative to the grid's loudest cell; the 1e-9 floor keeps log10 away from zero.
            const float db = 20.0f * std::log10(std::max(1e-9f, magnitudes.at(x, y) / magnitudes.peak));
            // -60..0 dB maps to 0..1, floored to twentieths (3 dB steps); e.g. -10 dB gives 50/60
            // ≈ 0.83, floored to 0.8.
            const float t = std::floor(juce::jlimit(0.0f, 1.0f, (db + 60.0f) / 60.0f) * 20.0f) / 20.0f;
            image.setPixelAt(left + x, top + y, ui::screenColour.interpolatedWith(ui::traceColour, t));
        }
    juce::Graphics g(image);
    // x runs over the sound's length in seconds (samples / 48000); y is a 0..1 fraction of the
    // height.
    Plot plot{ g,    juce::Rectangle<int>(left, top, width, height).toFloat(),
               0.0f, static_cast<float>(static_cast<double>(sound.size()) / sampleRate),
               0.0f, 1.0f };
    std::vector<float> seconds;
    // Ticks at each whole second up to the end.
    for (float s = 0.0f; s <= plot.x1; s += 1.0f)
        seconds.push_back(s);
    plot.xAxis(seconds, [](float s) { return juce::String(static_cast<int>(s)) + " s"; }, {});
    // Frequency rows are logarithmic: a tick's height from its place between the ends.
    const auto rowOf = [&](float hz) { return std::log(hz / lowHz) / std::log(highHz / lowHz); };
    // Ticks at 100 Hz, 1 kHz and 10 kHz; e.g. rowOf(1000) = ln 25 / ln 400 ≈ 0.54.
    plot.yAxis({ rowOf(100.0f), rowOf(1000.0f), rowOf(10000.0f) },
               [&](float row)
               {
                   // The inverse of rowOf turns a tick's place back into its frequency for the
                   // label.
                   const float hz = lowHz * std::pow(highHz / lowHz, row);
                   return hz >= 1000.0f ? juce::String(juce::roundToInt(hz / 1000.0f)) + " kHz"
                                        : juce::String(juce::roundToInt(hz)) + " Hz";
               },
               {});
    return image;
}

} // namespace corvane::manual
