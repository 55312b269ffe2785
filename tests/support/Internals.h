#pragma once

#include <atomic>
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

    // The effects chain: resting off runs the full arithmetic everywhere.
    template <typename Chain> static void setMayRest(Chain& chain, bool mayRest) { chain.mayRest = mayRest; }
    template <typename Chain> static int restingStages(const Chain& chain) { return chain.restingStages; }

    // The saturation's filters without the tanh, one sample.
    template <typename Stage> static void processLinear(Stage& stage, float& left, float& right)
    {
        stage.template processStretch<false, 0, 0, 0, 0>(&left, &right, 1);
    }

    // The pre-delay tap of the coming sample, in whole samples.
    template <typename Reverb> static uint64_t preDelayTap(const Reverb& reverb) { return reverb.tapFor(sinLane(reverb.angle)); }

    // The engine's LFOs, pan gains and the cutoff each voice used at the last sample rendered.
    template <typename Engine> static double pitchLfoPhase(const Engine& e) { return e.pitchLfo.phase; }
    template <typename Engine> static double filterLfoPhase(const Engine& e) { return e.filterLfo.phase; }
    template <typename Engine> static double pitchLfoIncrement(const Engine& e) { return e.pitchLfo.increment; }
    template <typename Engine> static float panLeft(const Engine& e, int slot) { return e.panLeft[slot]; }
    template <typename Engine> static float panRight(const Engine& e, int slot) { return e.panRight[slot]; }
    template <typename Engine> static float voiceCutoff(const Engine& e, int voice) { return e.frame.cutoff[voice]; }
};

} // namespace corvane::test
