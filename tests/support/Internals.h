#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace corvane::test
{

/** What tests read or set inside the classes that name it their friend: values
    no caller of those classes needs, which a test must see to pin down a law
    (a smoother's position, an LFO's phase, a voice's cutoff) or to compare a
    shortcut with the full arithmetic. Each accessor is a template, so a test
    program compiles only those it uses, against the classes it links. */
struct Internals
{
    // The processor.
    template <typename Processor> static float cutoffSmootherValue(const Processor& p)
    {
        return p.cutoffSmoother.getCurrentValue();
    }
    template <typename Processor> static auto& scopeBuffer(Processor& p) { return p.scopeBuffer; }
    template <typename Processor> static std::atomic<uint32_t>& scopeWritePosition(Processor& p) { return p.scopeWritePosition; }
    template <typename Processor> static auto& effects(Processor& p) { return p.effects; }
    template <typename Processor> static auto& engine(Processor& p) { return p.engine; }
    template <typename Processor> static auto& arpeggiator(Processor& p) { return p.arpeggiator; }
    template <typename Processor> static auto& outputStage(Processor& p) { return p.outputStage; }
    template <typename Processor> static float currentBpm(const Processor& p) { return p.currentBpm; }
    /** The block up to the output stage, as processBlock renders it into cleared channels. */
    template <typename Processor, typename Midi>
    static void renderVoicesAndEffects(Processor& p, float* left, float* right, int numSamples, Midi& midi)
    {
        p.renderVoicesAndEffects(left, right, numSamples, midi);
    }

    template <typename Chain> static auto& reverb(Chain& chain) { return chain.reverb; }
    /** The pre-delay stage's settings: its pre-delay in ms and its reverb's parameters. */
    template <typename Reverb> static float preDelayMs(const Reverb& r) { return r.preDelayMs; }
    template <typename Reverb> static const auto& reverbParameters(const Reverb& r) { return r.reverb.getParameters(); }

    // The arpeggiator's keys, counter and random state; the output stage's gain
    // (one value per block) and noise state; the length of a stage's delay line.
    template <typename Arp> static bool isHeld(const Arp& a, int note) { return a.heldNotes[static_cast<std::size_t>(note)]; }
    template <typename Arp> static float velocityOf(const Arp& a, int note)
    {
        return a.noteVelocities[static_cast<std::size_t>(note)];
    }
    template <typename Arp> static int stepIndex(const Arp& a) { return a.arpStepIndex; }
    template <typename Arp> static int direction(const Arp& a) { return a.arpDirection; }
    /** The note the arpeggiator started last and has not released, or -1. */
    template <typename Arp> static int lastNote(const Arp& a) { return a.arpLastNote; }
    template <typename Arp> static uint32_t randomState(const Arp& a) { return a.arpRandomState; }
    template <typename Stage> static float outputGain(const Stage& s) { return s.gainSmoother.getCurrentValue(); }
    template <typename Stage> static uint32_t noiseState(const Stage& s) { return s.noiseState; }

    // The effects chain's stages after the chorus that are at rest (fed silence,
    // they skip their arithmetic): flags 1 phaser, 2 delay, 4 reverb, 8 saturation.
    template <typename Chain> static int stagesAtRest(const Chain& chain)
    {
        return (chain.phaser.isResting() ? 1 : 0) | (chain.delay.isResting() ? 2 : 0) | (chain.reverbAtRest ? 4 : 0) |
               (chain.oversampling.isResting() ? 8 : 0);
    }

    // The saturation's filters without the tanh, one sample.
    template <typename Stage> static void processLinear(Stage& stage, float& left, float& right)
    {
        stage.template processStretch<false, 0, 0, 0, 0>(&left, &right, 1);
    }

    // The pre-delay tap of the coming sample, in whole samples.
    template <typename Reverb> static uint64_t preDelayTap(const Reverb& reverb) { return reverb.tapFor(sinLane(reverb.angle)); }

    // A voice's note-start count (the engine's count at its last start).
    template <typename Voice> static uint64_t voiceAge(const Voice& v) { return v.age; }
    // The engine's voice at index 0..15, and the sample rate it was prepared for.
    template <typename Engine> static const auto& voice(const Engine& e, int index) { return e.voices[index]; }
    template <typename Engine> static double sampleRate(const Engine& e) { return e.sampleRate; }

    // The engine's LFOs, pan gains and the cutoff each voice used at the last sample rendered.
    template <typename Engine> static double pitchLfoPhase(const Engine& e) { return e.pitchLfo.phase; }
    template <typename Engine> static double filterLfoPhase(const Engine& e) { return e.filterLfo.phase; }
    template <typename Engine> static double pitchLfoIncrement(const Engine& e) { return e.pitchLfo.increment; }
    template <typename Engine> static float panLeft(const Engine& e, int slot) { return e.panLeft[slot]; }
    template <typename Engine> static float panRight(const Engine& e, int slot) { return e.panRight[slot]; }
    template <typename Engine> static float voiceCutoff(const Engine& e, int voice) { return e.frame.cutoff[voice]; }

    // The editor's parts, to check their layout and bindings.
    template <typename Editor> static float uiScale(const Editor& e) { return e.uiScale; }
    template <typename Editor> static auto& titleLabel(Editor& e) { return e.titleLabel; }
    template <typename Editor> static auto& presetBox(Editor& e) { return e.presetBox; }
    template <typename Editor> static auto& prevPresetButton(Editor& e) { return e.prevPresetButton; }
    template <typename Editor> static auto& nextPresetButton(Editor& e) { return e.nextPresetButton; }
    template <typename Editor> static auto& scope(Editor& e) { return e.scope; }
    /** One of the scope's looks at the output, as its timer makes them. */
    template <typename Scope> static void scopeLooks(Scope& scope) { scope.timerCallback(); }
    template <typename Editor> static auto& shapePreview(Editor& e, int index)
    {
        return *e.shapePreviews[static_cast<std::size_t>(index)];
    }
    template <typename Editor> static auto& panel(Editor& e, int index) { return e.panels[index]; }
    template <typename Editor> static const auto& knobs(const Editor& e) { return e.knobs; }
    // A knob's slider and caption, a shape preview's caption.
    template <typename Knob> static auto& slider(Knob& k) { return k.slider; }
    template <typename Knob> static auto& label(Knob& k) { return k.label; }
    template <typename Preview> static const auto& caption(const Preview& p) { return p.caption; }
    template <typename Editor> static const auto& combos(const Editor& e) { return e.combos; }
    template <typename Editor> static const auto& toggles(const Editor& e) { return e.toggles; }
    template <typename Editor> static auto& stepSlider(Editor& e, int index)
    {
        return *e.stepSliders[static_cast<std::size_t>(index)];
    }
};

} // namespace corvane::test
