// The manual's pictures: the window with numbered callouts placed from its real
// component bounds, and sounds rendered by the plug-in's own processor (wave
// shapes, filter responses, an envelope, the gate over a bar, the presets'
// spectrograms), and the macros' laws drawn from the code's own functions.

#include "ManualPictures.h"

#include "plugin/FactoryPresets.h"
#include "plugin/MacroLaws.h"
#include "plugin/Parameters.h"
#include "plugin/PluginProcessor.h"
#include "tools/common/PngFile.h"
#include "ui/Knob.h"
#include "ui/Oscilloscope.h"
#include "ui/Palette.h"
#include "ui/Panel.h"
#include "ui/PluginEditor.h"
#include "ui/WavePreview.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <functional>
#include <vector>

namespace corvane::manual
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// ---------------------------------------------------------------- the window

/** Every component under a parent, depth first. */
void collect(juce::Component& parent, std::vector<juce::Component*>& into)
{
    for (auto* child : parent.getChildren())
    {
        into.push_back(child);
        collect(*child, into);
    }
}

struct Callout
{
    juce::String label;
    juce::Rectangle<int> bounds; // in the editor
    bool isPanel;
};

/** The callouts, in reading order, found by what the components are and by the
    parameters they control. */
std::vector<Callout> findCallouts(CorvaneAudioProcessorEditor& editor)
{
    std::vector<juce::Component*> all;
    collect(editor, all);
    const auto inEditor = [&editor](juce::Component& c) { return editor.getLocalArea(&c, c.getLocalBounds()); };

    const auto controlOf = [&](Param p) -> juce::Component*
    {
        for (auto* c : all)
            if (c->getTitle() == specOf(p).name)
            {
                if (auto* knob = dynamic_cast<ui::Knob*>(c->getParentComponent()))
                    return knob;
                return c;
            }
        return nullptr;
    };
    const auto around = [&](const std::vector<Param>& params)
    {
        juce::Rectangle<int> r;
        for (auto p : params)
            if (auto* c = controlOf(p))
                r = r.isEmpty() ? inEditor(*c) : r.getUnion(inEditor(*c));
        return r;
    };
    const auto panel = [&](const juce::String& title)
    {
        for (auto* c : all)
            if (auto* found = dynamic_cast<ui::Panel*>(c); found != nullptr && found->getTitle() == title)
                return inEditor(*found);
        return juce::Rectangle<int>();
    };
    const auto allOf = [&](auto isWanted)
    {
        juce::Rectangle<int> r;
        for (auto* c : all)
            if (isWanted(c))
                r = r.isEmpty() ? inEditor(*c) : r.getUnion(inEditor(*c));
        return r;
    };

    std::vector<Param> steps;
    for (int k = 0; k < 16; ++k)
        steps.push_back(stepParam(k));
    using P = Param;
    std::vector<Param> sourcesAndTargets, amounts;
    for (int slot = 0; slot < 4; ++slot)
    {
        sourcesAndTargets.push_back(modSourceParam(slot));
        sourcesAndTargets.push_back(modDestParam(slot));
        amounts.push_back(modAmountParam(slot));
    }
    return {
        { "Presets",
          allOf(
              [](juce::Component* c)
              {
                  if (c->getTitle() == "Preset")
                      return true;
                  auto* button = dynamic_cast<juce::TextButton*>(c);
                  return button != nullptr && (button->getButtonText() == "<" || button->getButtonText() == ">");
              }),
          false },
        { "Oscilloscope", allOf([](juce::Component* c) { return dynamic_cast<ui::Oscilloscope*>(c) != nullptr; }), false },
        { "OSC panel: the sound sources", panel("OSC"), true },
        { "Shape previews", allOf([](juce::Component* c) { return dynamic_cast<ui::WavePreview*>(c) != nullptr; }), false },
        { "Wave and noise choices", around({ P::osc1Wave, P::osc2Wave, P::subWave, P::noiseType }), false },
        { "Levels, unison and detune", around({ P::osc1Level, P::osc2Level, P::subLevel, P::noiseLevel, P::unison, P::detune }),
          false },
        { "FILTER panel", panel("FILTER"), true },
        { "Filter type and mode", around({ P::filterType, P::svMode }), false },
        { "Filter knobs", around({ P::cutoff, P::resonance, P::drive, P::filterEnvAmount }), false },
        { "MOD panel: envelope, LFOs, matrix", panel("MOD"), true },
        { "LFO sync switches", around({ P::lfo1Sync, P::lfo2Sync }), false },
        { "Matrix sources and targets", around(sourcesAndTargets), false },
        { "Amplitude envelope", around({ P::ampA, P::ampD, P::ampS, P::ampR }), false },
        { "Matrix amounts", around(amounts), false },
        { "ARP / GATE panel", panel("ARP / GATE"), true },
        { "Arpeggiator and gate controls", around({ P::arpOn, P::gateOn, P::arpLatch, P::arpMode, P::arpRate }), false },
        { "Gate steps", around(steps), false },
        { "FX panel", panel("FX"), true },
        { "Bypass and delay time", around({ P::bypass, P::delayDivision }), false },
        { "Effect knobs", around({ P::delayFeedback, P::chorusMix, P::phaserMix, P::delayMix, P::reverbMix, P::reverbPreDelay }),
          false },
        { "MACROS panel", panel("MACROS"), true },
        { "Vintage and voice mode", around({ P::vintage, P::voiceMode }), false },
        { "Macro knobs", around({ P::warmth, P::drift, P::space, P::grit, P::width }), false },
        { "Output", around({ P::outputGain }), false },
    };
}

/** An editor at its default size on a processor that has played a chord. */
struct EditorOnScreen
{
    EditorOnScreen()
    {
        processor.setPlayConfigDetails(0, 2, sampleRate, blockSize);
        processor.prepareToPlay(sampleRate, blockSize);
        processor.applyFactoryPreset("Lead / Anthem Horizon");
        juce::MidiBuffer chord;
        for (int note : { 57, 60, 64 })
            chord.addEvent(juce::MidiMessage::noteOn(1, note, 0.9f), 0);
        juce::AudioBuffer<float> buffer(2, blockSize);
        for (int i = 0; i < 90; ++i)
        {
            processor.processBlock(buffer, chord);
            chord.clear();
        }
        editor = std::make_unique<CorvaneAudioProcessorEditor>(processor);
    }

    CorvaneAudioProcessor processor;
    std::unique_ptr<CorvaneAudioProcessorEditor> editor;
};

juce::String rectangleJson(juce::Rectangle<int> r)
{
    return "\"x\": " + juce::String(r.getX()) + ", \"y\": " + juce::String(r.getY()) + ", \"w\": " + juce::String(r.getWidth()) +
           ", \"h\": " + juce::String(r.getHeight());
}

const juce::Colour calloutColour{ 0xFFC0392B };

/** A numbered badge: a filled circle with the number, at a point. */
void drawBadge(juce::Graphics& g, juce::Point<float> centre, int number)
{
    const float radius = 13.0f;
    g.setColour(calloutColour);
    g.fillEllipse(juce::Rectangle<float>(2 * radius, 2 * radius).withCentre(centre));
    g.setColour(juce::Colours::white);
    g.drawEllipse(juce::Rectangle<float>(2 * radius, 2 * radius).withCentre(centre), 2.0f);
    g.setFont(juce::FontOptions(15.0f, juce::Font::bold));
    g.drawText(juce::String(number), juce::Rectangle<float>(2 * radius, 2 * radius).withCentre(centre),
               juce::Justification::centred);
}

juce::Image windowWithCallouts()
{
    EditorOnScreen screen;
    auto& editor = *screen.editor;
    auto image = editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f);
    juce::Graphics g(image);
    const auto callouts = findCallouts(editor);
    for (size_t i = 0; i < callouts.size(); ++i)
    {
        const auto r = callouts[i].bounds.toFloat();
        if (callouts[i].isPanel)
        {
            // A panel: its badge on its top edge, near the right end.
            drawBadge(g, { r.getRight() - 22.0f, r.getY() + 2.0f }, static_cast<int>(i + 1));
            continue;
        }
        g.setColour(calloutColour);
        g.drawRoundedRectangle(r.expanded(3.0f), 5.0f, 2.0f);
        drawBadge(g, { r.getX() + 2.0f, r.getY() + 2.0f }, static_cast<int>(i + 1));
    }
    return image;
}

// ------------------------------------------------------------------- sounds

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
std::vector<Setting> neutral()
{
    using P = Param;
    return { { P::bypass, 1.0f },    { P::drift, 0.0f },     { P::width, 0.0f },      { P::warmth, 0.0f },
             { P::spread, 0.0f },    { P::unison, 1.0f },    { P::keytrack, 0.0f },   { P::filterEnvAmount, 0.0f },
             { P::drive, 0.0f },     { P::resonance, 0.0f }, { P::cutoff, 20000.0f }, { P::outputGain, 1.0f },
             { P::osc1Level, 0.0f }, { P::osc2Level, 0.0f }, { P::subLevel, 0.0f },   { P::noiseLevel, 0.0f },
             { P::ampA, 0.001f },    { P::ampS, 1.0f } };
}

/** A host's play head at a steady 120 BPM. */
class SteadyTempo final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm(120.0);
        return info;
    }
};

/** The processor's output (left channel) for the settings and notes, at 120 BPM. */
std::vector<float> render(const std::vector<Setting>& settings, const std::vector<Note>& notes, double seconds,
                          const juce::String& preset = {})
{
    CorvaneAudioProcessor processor;
    SteadyTempo tempo;
    processor.setPlayHead(&tempo);
    processor.setPlayConfigDetails(0, 2, sampleRate, blockSize);
    if (preset.isNotEmpty())
        processor.applyFactoryPreset(preset);
    for (const auto& s : settings)
    {
        auto* parameter = processor.getParameterState().getParameter(idOf(s.parameter));
        parameter->setValueNotifyingHost(parameter->convertTo0to1(s.value));
    }
    processor.prepareToPlay(sampleRate, blockSize);

    const int total = static_cast<int>(seconds * sampleRate);
    std::vector<float> out(static_cast<size_t>(total));
    juce::AudioBuffer<float> buffer(2, blockSize);
    for (int start = 0; start < total; start += blockSize)
    {
        const int length = std::min(blockSize, total - start);
        juce::MidiBuffer midi;
        for (const auto& n : notes)
        {
            const int on = static_cast<int>(n.on * sampleRate), off = static_cast<int>(n.off * sampleRate);
            if (on >= start && on < start + length)
                midi.addEvent(juce::MidiMessage::noteOn(1, n.note, 0.8f), on - start);
            if (off >= start && off < start + length)
                midi.addEvent(juce::MidiMessage::noteOff(1, n.note), off - start);
        }
        buffer.setSize(2, length, false, false, true);
        processor.processBlock(buffer, midi);
        std::copy(buffer.getReadPointer(0), buffer.getReadPointer(0) + length, out.begin() + start);
    }
    return out;
}

std::vector<Setting> with(std::vector<Setting> base, std::initializer_list<Setting> more)
{
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

// ------------------------------------------------------------------ drawing

const juce::Colour paper{ 0xFFFFFFFF };
const juce::Colour grid{ 0xFFDDE2D5 };

/** A plot area with a title; maps x and y ranges onto it. */
struct Plot
{
    juce::Graphics& g;
    juce::Rectangle<float> area;
    float x0, x1, y0, y1;
    bool logX = false;

    float px(float x) const
    {
        const float t = logX ? std::log(x / x0) / std::log(x1 / x0) : (x - x0) / (x1 - x0);
        return area.getX() + t * area.getWidth();
    }
    float py(float y) const { return area.getBottom() - (y - y0) / (y1 - y0) * area.getHeight(); }

    void frame(const juce::String& title)
    {
        g.setColour(paper);
        g.fillRect(area);
        g.setColour(grid);
        g.drawRect(area, 1.0f);
        g.setColour(ui::inkColour);
        g.setFont(juce::FontOptions(14.0f, juce::Font::bold));
        g.drawText(title, area.withHeight(20.0f).translated(0.0f, -22.0f), juce::Justification::centredLeft);
    }

    void line(const std::vector<float>& xs, const std::vector<float>& ys, juce::Colour colour, float thickness = 1.6f)
    {
        juce::Path path;
        for (size_t i = 0; i < xs.size(); ++i)
        {
            const juce::Point<float> p(px(xs[i]), juce::jlimit(area.getY(), area.getBottom(), py(ys[i])));
            if (i == 0)
                path.startNewSubPath(p);
            else
                path.lineTo(p);
        }
        g.setColour(colour);
        g.strokePath(path, juce::PathStrokeType(thickness));
    }

    void label(const juce::String& text, float x, float y, juce::Justification where = juce::Justification::centred)
    {
        g.setFont(juce::FontOptions(12.0f));
        g.setColour(ui::inkColour);
        g.drawText(text, juce::Rectangle<float>(110.0f, 16.0f).withCentre({ x, y }), where);
    }
};

juce::Image canvas(int w, int h)
{
    juce::Image image(juce::Image::RGB, w, h, true);
    juce::Graphics g(image);
    g.fillAll(ui::windowColour);
    return image;
}

/** Two periods from a rising zero crossing after the start. */
std::vector<float> twoPeriods(const std::vector<float>& sound, double startSeconds, double hz)
{
    size_t i = static_cast<size_t>(startSeconds * sampleRate);
    while (i + 1 < sound.size() && !(sound[i] <= 0.0f && sound[i + 1] > 0.0f))
        ++i;
    const auto length = static_cast<size_t>(2.0 * sampleRate / hz);
    return { sound.begin() + static_cast<std::ptrdiff_t>(i), sound.begin() + static_cast<std::ptrdiff_t>(i + length) };
}

juce::Image waveShapes()
{
    using P = Param;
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
        const auto sound = render(s.settings, { { 0.0, 1.0, s.note } }, 0.6);
        const auto cycle = twoPeriods(sound, 0.4, s.hz);
        float peak = 1e-6f;
        for (float v : cycle)
            peak = std::max(peak, std::abs(v));
        std::vector<float> xs, ys;
        for (size_t k = 0; k < cycle.size(); ++k)
        {
            xs.push_back(static_cast<float>(k) / static_cast<float>(cycle.size()) * 2.0f);
            ys.push_back(cycle[k] / peak);
        }
        const float col = static_cast<float>(i % 3), row = static_cast<float>(i / 3);
        Plot plot{ g, { 20.0f + col * 313.0f, 40.0f + row * 200.0f, 295.0f, 150.0f }, 0.0f, 2.0f, -1.15f, 1.15f };
        plot.frame(s.title);
        plot.line({ 0.0f, 2.0f }, { 0.0f, 0.0f }, grid, 1.0f);
        plot.line(xs, ys, ui::accentColour, 2.0f);
    }
    return image;
}

/** Mean power spectrum of a sound, FFT of 4096 with a Hann window. */
std::vector<float> powerSpectrum(const std::vector<float>& sound, double fromSeconds)
{
    constexpr int order = 12, size = 1 << order;
    juce::dsp::FFT fft(order);
    juce::dsp::WindowingFunction<float> window(size, juce::dsp::WindowingFunction<float>::hann);
    std::vector<float> power(size / 2 + 1, 0.0f);
    std::vector<float> frame(2 * size);
    int frames = 0;
    for (auto start = static_cast<size_t>(fromSeconds * sampleRate); start + size <= sound.size(); start += size / 2)
    {
        std::fill(frame.begin(), frame.end(), 0.0f);
        std::copy(sound.begin() + static_cast<std::ptrdiff_t>(start), sound.begin() + static_cast<std::ptrdiff_t>(start + size),
                  frame.begin());
        window.multiplyWithWindowingTable(frame.data(), size);
        fft.performFrequencyOnlyForwardTransform(frame.data());
        for (size_t k = 0; k < power.size(); ++k)
            power[k] += frame[k] * frame[k];
        ++frames;
    }
    for (auto& p : power)
        p /= static_cast<float>(std::max(1, frames));
    return power;
}

/** Power in a sixth of an octave around a frequency. */
float bandPower(const std::vector<float>& power, float hz)
{
    const float binHz = static_cast<float>(sampleRate) / static_cast<float>(2 * (power.size() - 1));
    const int lo = std::max(1, static_cast<int>(hz * std::pow(2.0f, -1.0f / 12.0f) / binHz));
    const int hi =
        std::min(static_cast<int>(power.size()) - 1, std::max(lo, static_cast<int>(hz * std::pow(2.0f, 1.0f / 12.0f) / binHz)));
    float sum = 0.0f;
    for (int k = lo; k <= hi; ++k)
        sum += power[static_cast<size_t>(k)];
    return sum / static_cast<float>(hi - lo + 1);
}

juce::Image filterResponses()
{
    using P = Param;
    const auto noise = with(neutral(), { { P::noiseType, 0.0f }, { P::noiseLevel, 1.0f } });
    const std::vector<Note> held = { { 0.0, 4.0, 69 } };
    const auto reference = powerSpectrum(render(noise, held, 3.0), 0.2);
    auto image = canvas(960, 360);
    juce::Graphics g(image);
    const juce::Colour shades[] = { juce::Colour(0xFF2E6B8F), ui::accentColour, calloutColour };
    const float resonances[] = { 0.0f, 0.5f, 0.9f };
    for (int type = 0; type < 2; ++type)
    {
        Plot plot{
            g, { 60.0f + static_cast<float>(type) * 460.0f, 40.0f, 400.0f, 260.0f }, 20.0f, 20000.0f, -60.0f, 24.0f, true
        };
        plot.frame(type == 0 ? "Ladder 24 (low pass), cutoff 1 kHz" : "State Variable 12, Low Pass, cutoff 1 kHz");
        for (float db = -48.0f; db <= 12.0f; db += 12.0f)
        {
            plot.line({ 20.0f, 20000.0f }, { db, db }, grid, 1.0f);
            plot.label(juce::String(static_cast<int>(db)) + " dB", plot.area.getX() - 30.0f, plot.py(db));
        }
        for (float hz : { 100.0f, 1000.0f, 10000.0f })
        {
            plot.line({ hz, hz }, { -60.0f, 24.0f }, grid, 1.0f);
            plot.label(hz >= 1000.0f ? juce::String(static_cast<int>(hz / 1000.0f)) + " kHz"
                                     : juce::String(static_cast<int>(hz)) + " Hz",
                       plot.px(hz), plot.area.getBottom() + 12.0f);
        }
        for (int r = 0; r < 3; ++r)
        {
            const auto filtered = powerSpectrum(render(with(noise, { { P::filterType, static_cast<float>(type) },
                                                                     { P::svMode, 0.0f },
                                                                     { P::cutoff, 1000.0f },
                                                                     { P::resonance, resonances[r] } }),
                                                       held, 3.0),
                                                0.2);
            std::vector<float> xs, ys;
            for (float hz = 25.0f; hz < 18000.0f; hz *= 1.03f)
            {
                xs.push_back(hz);
                ys.push_back(10.0f *
                             std::log10(std::max(1e-12f, bandPower(filtered, hz)) / std::max(1e-12f, bandPower(reference, hz))));
            }
            plot.line(xs, ys, shades[r], 2.0f);
            plot.label("resonance " + juce::String(resonances[r], 1), plot.area.getRight() - 60.0f,
                       plot.area.getY() + 14.0f + 16.0f * static_cast<float>(r), juce::Justification::centredRight);
            g.setColour(shades[r]);
            g.fillRect(plot.area.getRight() - 24.0f, plot.area.getY() + 11.0f + 16.0f * static_cast<float>(r), 16.0f, 4.0f);
        }
    }
    return image;
}

/** The sound's level over time: the peak of each window of samples, as
    (seconds, level relative to the loudest window). */
struct LevelCurve
{
    std::vector<float> seconds, levels;
};

LevelCurve levelCurve(const std::vector<float>& sound, int window)
{
    LevelCurve curve;
    for (size_t i = 0; i + static_cast<size_t>(window) <= sound.size(); i += static_cast<size_t>(window))
    {
        float peak = 0.0f;
        for (size_t k = i; k < i + static_cast<size_t>(window); ++k)
            peak = std::max(peak, std::abs(sound[k]));
        curve.seconds.push_back(static_cast<float>(static_cast<double>(i) / sampleRate));
        curve.levels.push_back(peak);
    }
    float top = 1e-6f;
    for (float v : curve.levels)
        top = std::max(top, v);
    for (auto& v : curve.levels)
        v /= top;
    return curve;
}

juce::Image envelopePicture()
{
    using P = Param;
    const float attack = 0.25f, decay = 0.35f, sustain = 0.5f, release = 0.6f;
    const double on = 0.1, off = 1.4;
    const auto sound = render(with(neutral(), { { P::osc1Wave, 3.0f },
                                                { P::osc1Level, 1.0f },
                                                { P::ampA, attack },
                                                { P::ampD, decay },
                                                { P::ampS, sustain },
                                                { P::ampR, release } }),
                              { { on, off, 57 } }, 2.3);
    const auto level = levelCurve(sound, 240);
    auto image = canvas(960, 320);
    juce::Graphics g(image);
    Plot plot{ g, { 40.0f, 40.0f, 880.0f, 230.0f }, 0.0f, 2.3f, 0.0f, 1.1f };
    plot.frame("Amplitude envelope: attack 0.25 s, decay 0.35 s, sustain 0.5, release 0.6 s");
    const float edges[] = { static_cast<float>(on), static_cast<float>(on) + attack, static_cast<float>(on) + attack + decay,
                            static_cast<float>(off), static_cast<float>(off) + release };
    const char* names[] = { "Attack", "Decay", "Sustain", "Release" };
    for (int s = 0; s < 4; ++s)
    {
        g.setColour((s % 2 == 0 ? ui::accentColour : juce::Colour(0xFF2E6B8F)).withAlpha(0.10f));
        g.fillRect(juce::Rectangle<float>::leftTopRightBottom(plot.px(edges[s]), plot.area.getY(), plot.px(edges[s + 1]),
                                                              plot.area.getBottom()));
        plot.label(names[s], 0.5f * (plot.px(edges[s]) + plot.px(edges[s + 1])), plot.area.getY() + 12.0f);
    }
    plot.label("key down", plot.px(edges[0]), plot.area.getBottom() + 12.0f);
    plot.label("key up", plot.px(edges[3]), plot.area.getBottom() + 12.0f);
    plot.line(level.seconds, level.levels, ui::inkColour, 2.0f);
    return image;
}

juce::Image gatePicture()
{
    using P = Param;
    const float levels[16] = { 1.0f, 0.2f, 0.6f, 0.2f, 1.0f, 0.0f, 0.6f, 0.2f, 1.0f, 0.2f, 0.6f, 0.2f, 0.8f, 0.5f, 0.3f, 0.1f };
    // The step counter moves with the arpeggiator; in Chord mode it plays the
    // held chord on every step, and the gate opens for the step's level.
    auto settings = with(neutral(), { { P::osc1Wave, 0.0f },
                                      { P::osc1Level, 0.8f },
                                      { P::osc2Level, 0.5f },
                                      { P::gateOn, 1.0f },
                                      { P::arpOn, 1.0f },
                                      { P::arpMode, 4.0f } });
    for (int k = 0; k < 16; ++k)
        settings.push_back({ stepParam(k), levels[k] });
    const double bar = 2.0; // 4 beats at 120 BPM
    const auto sound = render(settings, { { 0.0, 3.0, 57 }, { 0.0, 3.0, 60 }, { 0.0, 3.0, 64 } }, bar);
    const auto level = levelCurve(sound, 120);
    auto image = canvas(960, 320);
    juce::Graphics g(image);
    Plot plot{ g, { 40.0f, 40.0f, 880.0f, 230.0f }, 0.0f, static_cast<float>(bar), 0.0f, 1.1f };
    plot.frame("Arpeggiator (Chord) and trance gate over one bar, 120 BPM, steps of 1/16: step levels and the output");
    for (int k = 0; k < 16; ++k)
    {
        const float x0 = static_cast<float>(k) * static_cast<float>(bar) / 16.0f, x1 = x0 + static_cast<float>(bar) / 16.0f;
        g.setColour(ui::accentColour.withAlpha(0.25f));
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
    const auto d = [](P p) { return specOf(p).defaultValue; };
    struct Law
    {
        juce::String title;
        float lo, hi;
        std::function<float(float)> law;
    };
    const std::vector<Law> laws = {
        { "Warmth: cutoff (x the set cutoff)", 0.0f, 1.0f, [](float m) { return macro::cutoffHz(1.0f, m); } },
        { "Warmth: drive", 0.0f, 1.0f, [&](float m) { return macro::drive(d(P::drive), m, 0.0f); } },
        { "Grit: drive", 0.0f, 1.0f, [&](float m) { return macro::drive(d(P::drive), 0.0f, m); } },
        { "Grit: resonance", 0.0f, 1.0f, [&](float m) { return macro::resonance(d(P::resonance), m); } },
        { "Drift: unison detune (cents)", 0.0f, 50.0f, [&](float m) { return macro::detuneCents(d(P::detune), m); } },
        { "Drift: vibrato (cents)", 0.0f, 3.0f, [](float m) { return macro::driftVibratoCents(m); } },
        { "Width: unison spread", 0.0f, 1.0f, [&](float m) { return macro::spread(d(P::spread), m); } },
        { "Width: reverb width", 0.0f, 1.0f, [&](float m) { return macro::reverbWidth(0.5f, m); } },
        { "Space: reverb size", 0.0f, 1.0f, [&](float m) { return macro::reverbRoomSize(d(P::reverbSize), m); } },
        { "Space: reverb mix", 0.0f, 1.0f, [&](float m) { return macro::reverbMix(d(P::reverbMix), m); } },
        { "Space: delay mix", 0.0f, 1.0f, [&](float m) { return macro::delayMix(d(P::delayMix), m); } },
        { "Drift: pitch LFO depth", 0.0f, 0.01f, [&](float m) { return macro::pitchLfoDepth(d(P::lfo1Depth), m); } },
    };
    auto image = canvas(960, 600);
    juce::Graphics g(image);
    for (size_t i = 0; i < laws.size(); ++i)
    {
        const auto& law = laws[i];
        const float col = static_cast<float>(i % 4), row = static_cast<float>(i / 4);
        Plot plot{ g, { 40.0f + col * 232.0f, 40.0f + row * 190.0f, 200.0f, 130.0f }, 0.0f, 1.0f, law.lo, law.hi * 1.05f };
        plot.frame(law.title);
        std::vector<float> xs, ys;
        for (int k = 0; k <= 100; ++k)
        {
            const float m = static_cast<float>(k) / 100.0f;
            xs.push_back(m);
            ys.push_back(law.law(m));
        }
        plot.line(xs, ys, ui::accentColour, 2.0f);
        plot.label(juce::String(law.lo), plot.area.getX() - 4.0f, plot.area.getBottom() - 8.0f,
                   juce::Justification::centredRight);
        plot.label(juce::String(law.hi), plot.area.getX() - 4.0f, plot.py(law.hi) + 8.0f, juce::Justification::centredRight);
        plot.label("0", plot.area.getX(), plot.area.getBottom() + 10.0f);
        plot.label("macro 1", plot.area.getRight() - 20.0f, plot.area.getBottom() + 10.0f);
    }
    return image;
}

/** A small spectrogram (log frequency 40 Hz .. 16 kHz, 60 dB of range). */
juce::Image spectrogram(const std::vector<float>& sound)
{
    constexpr int width = 240, height = 72, order = 11, size = 1 << order;
    juce::dsp::FFT fft(order);
    juce::dsp::WindowingFunction<float> window(size, juce::dsp::WindowingFunction<float>::hann);
    juce::Image image(juce::Image::RGB, width, height, true);
    std::vector<float> frame(2 * size);
    std::vector<std::vector<float>> columns;
    float top = 1e-12f;
    for (int x = 0; x < width; ++x)
    {
        const auto centre = static_cast<size_t>(x) * sound.size() / width;
        std::fill(frame.begin(), frame.end(), 0.0f);
        for (int i = 0; i < size; ++i)
        {
            const auto s = static_cast<std::ptrdiff_t>(centre) - size / 2 + i;
            if (s >= 0 && s < static_cast<std::ptrdiff_t>(sound.size()))
                frame[static_cast<size_t>(i)] = sound[static_cast<size_t>(s)];
        }
        window.multiplyWithWindowingTable(frame.data(), size);
        fft.performFrequencyOnlyForwardTransform(frame.data());
        std::vector<float> column(static_cast<size_t>(height));
        for (int y = 0; y < height; ++y)
        {
            const float hz = 40.0f * std::pow(400.0f, static_cast<float>(height - 1 - y) / static_cast<float>(height - 1));
            const auto bin =
                static_cast<size_t>(juce::jlimit(1, size / 2, static_cast<int>(hz / static_cast<float>(sampleRate) * size)));
            column[static_cast<size_t>(y)] = frame[bin];
            top = std::max(top, frame[bin]);
        }
        columns.push_back(std::move(column));
    }
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
        {
            const float db = 20.0f * std::log10(std::max(1e-9f, columns[static_cast<size_t>(x)][static_cast<size_t>(y)] / top));
            const float t = juce::jlimit(0.0f, 1.0f, (db + 60.0f) / 60.0f);
            image.setPixelAt(x, y, ui::screenColour.interpolatedWith(ui::traceColour, t));
        }
    return image;
}

bool writePng(const juce::Image& image, const juce::File& file, juce::String& error)
{
    const auto written = tools::writePngFile(image, file);
    if (!written)
        error = "cannot write " + file.getFullPathName();
    return written;
}

} // namespace

juce::String presetPictureName(const juce::String& label)
{
    juce::String name;
    for (auto c : label.toLowerCase())
        name += juce::CharacterFunctions::isLetterOrDigit(c) ? juce::String::charToString(c) : juce::String("-");
    while (name.contains("--"))
        name = name.replace("--", "-");
    return "preset-" + name.trimCharactersAtStart("-").trimCharactersAtEnd("-") + ".png";
}

juce::String calloutsJson()
{
    EditorOnScreen screen;
    const auto callouts = findCallouts(*screen.editor);
    juce::String json = "{\n  \"window\": { \"w\": " + juce::String(screen.editor->getWidth()) +
                        ", \"h\": " + juce::String(screen.editor->getHeight()) + " },\n  \"callouts\": [\n";
    for (size_t i = 0; i < callouts.size(); ++i)
        json << "    { \"number\": " << static_cast<int>(i + 1) << ", \"label\": \"" << callouts[i].label << "\", "
             << rectangleJson(callouts[i].bounds) << " }" << (i + 1 < callouts.size() ? ",\n" : "\n");
    json << "  ]\n}\n";
    return json;
}

bool drawPictures(const juce::File& folder, juce::String& error)
{
    if (!folder.createDirectory())
    {
        error = "cannot create " + folder.getFullPathName();
        return false;
    }
    if (!writePng(windowWithCallouts(), folder.getChildFile("window.png"), error) ||
        !writePng(waveShapes(), folder.getChildFile("wave-shapes.png"), error) ||
        !writePng(filterResponses(), folder.getChildFile("filter-responses.png"), error) ||
        !writePng(envelopePicture(), folder.getChildFile("envelope.png"), error) ||
        !writePng(gatePicture(), folder.getChildFile("gate.png"), error) ||
        !writePng(macroLaws(), folder.getChildFile("macro-laws.png"), error))
        return false;

    // Each factory preset playing a fixed phrase: a chord, then three notes.
    const std::vector<Note> phrase = { { 0.0, 1.4, 57 }, { 0.0, 1.4, 60 }, { 0.0, 1.4, 64 },
                                       { 1.5, 1.9, 64 }, { 2.0, 2.4, 67 }, { 2.5, 3.2, 69 } };
    for (const auto& label : presetLabels(factoryBankText()))
        if (!writePng(spectrogram(render({}, phrase, 4.5, label)), folder.getChildFile(presetPictureName(label)), error))
            return false;
    return true;
}

} // namespace corvane::manual
