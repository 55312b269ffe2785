#include "SynthEngine.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace corvane
{

SynthEngine::SynthEngine() noexcept
{
    for (int v = 0; v < numVoices; ++v)
        voices[v].attach(ampEnvelopes, filterEnvelopes, v);

    // The rows and the control step read the engine's own per-voice arrays.
    auto& in = block.rows;
    in.live = frame.live;
    in.frequency = frame.frequency;
    in.pitchOctaves = frame.pitchOctaves;
    in.cutoffHz = frame.cutoffHz;
    in.cutoffOctaves = frame.cutoffOctaves;
    in.gain = frame.gain;
    in.panMod = frame.panMod;
    in.noise = frame.noise;
    in.positions = positions;
    in.panLeft = panLeft;
    in.panRight = panRight;
    block.control.velocity = frame.velocity;
    block.control.keyFactor = frame.keyFactor;
    block.control.driftCents = frame.driftCents;
}

void SynthEngine::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    ampEnvelopes.sampleRate = sampleRate;
    filterEnvelopes.sampleRate = sampleRate;
    reset();
}

void SynthEngine::reset() noexcept
{
    ageCounter = 0;
    for (int v = 0; v < numVoices; ++v)
        silenceVoice(v);
    frame = SampleFrame{};
    pitchLfo.prepare(sampleRate);
    filterLfo.prepare(sampleRate);
}

void SynthEngine::silenceVoice(int index) noexcept
{
    voices[index].prepare();
    slotLanes.resetOscillators(index);
    slotLanes.resetFilters(index);
}

void SynthEngine::chokeNote(int note) noexcept
{
    for (int v = 0; v < numVoices; ++v)
        if (voices[v].isActive() && (note < 0 || voices[v].getNote() == note))
            silenceVoice(v);
}

void SynthEngine::startVoice(int index, int note, float velocity, const EngineParams& params)
{
    voices[index].startNote(note, velocity, params, true);
    slotLanes.resetFilters(index); // every note starts with silent filters
    voices[index].age = ++ageCounter;
}

void SynthEngine::noteOn(int note, float velocity, const EngineParams& params)
{
    int count = params.polyphony;
    if (params.vintage)
        count = std::min(count, vintageVoices);
    count = std::clamp(count, 1, numVoices);

    if (params.voiceMode == VoiceMode::poly)
    {
        int chosen = -1;
        for (int i = 0; i < count && chosen < 0; ++i)
            if (!voices[i].isActive())
                chosen = i;
        if (chosen < 0)
        {
            chosen = 0; // steal the oldest; on equal ages the lower index wins
            for (int i = 1; i < count; ++i)
                if (voices[i].age < voices[chosen].age)
                    chosen = i;
        }
        startVoice(chosen, note, velocity, params);
        return;
    }

    if (params.voiceMode == VoiceMode::legato && voices[0].isActive() && voices[0].isKeyHeld())
    {
        voices[0].changeNote(note, velocity);
        return;
    }

    // Mono, Unison, Legato without a held note, and any unknown mode.
    for (auto& voice : voices)
        if (voice.isActive())
            voice.release();
    startVoice(0, note, velocity, params);
}

void SynthEngine::noteOff(int note)
{
    for (auto& voice : voices)
        if (voice.isActive() && voice.getNote() == note)
            voice.release();
}

void SynthEngine::allNotesOff()
{
    for (auto& voice : voices)
        voice.release();
}

int SynthEngine::countActiveVoices() const noexcept
{
    int count = 0;
    for (const auto& voice : voices)
        count += voice.isActive() ? 1 : 0;
    return count;
}

void SynthEngine::setParameters(const EngineParams& params, float bpm) noexcept
{
    const double rate1 = params.lfo1Sync ? static_cast<double>(params.lfo1Rate) * bpm / 60.0 : params.lfo1Rate;
    const double rate2 = params.lfo2Sync ? static_cast<double>(params.lfo2Rate) * bpm / 60.0 : params.lfo2Rate;
    pitchLfo.setRate(rate1);
    filterLfo.setRate(rate2);

    const int slots = std::clamp(params.unison, 1, lanes::rows);
    const float spread = params.spread;
    if (slots != panUnison || !std::equal_to<float>()(spread, panSpread))
    {
        panUnison = slots;
        panSpread = spread;
        for (int i = 0; i < slots; ++i)
        {
            positions[i] = SynthVoice::unisonPosition(i, slots);
            SynthVoice::slotPan(i, slots, spread, panLeft[i], panRight[i]);
        }
    }
    if (!std::equal_to<float>()(params.osc2Cents, ratioCents) || !std::equal_to<float>()(params.osc2Semitones, ratioSemis))
    {
        ratioCents = params.osc2Cents;
        ratioSemis = params.osc2Semitones;
        ratio2 = std::exp2((params.osc2Cents / 100.0f + params.osc2Semitones) / 12.0f);
    }

    auto& in = block.rows;
    in.spread = spread;
    in.detune = params.detuneCents;
    in.ratio2 = ratio2;
    in.subDivisor = params.subOctave == SubOctave::two ? 4.0f : 2.0f;
    in.invSampleRate = 1.0 / sampleRate;
    in.cutoffLimit = static_cast<float>(cutoffLimitPerSampleRate * sampleRate);
    in.sampleRate = static_cast<float>(sampleRate);
    in.wave1 = params.osc1Wave;
    in.wave2 = params.osc2Wave;
    in.subShape = oscWaveOf(params.subWave);
    in.duty = std::clamp(params.pulseWidth, 0.05f, 0.95f);
    in.osc1Level = params.osc1Level;
    in.osc2Level = params.osc2Level;
    in.subLevel = params.subLevel;
    in.noiseLevel = params.noiseLevel;
    in.preGain = 1.0f + 3.0f * params.drive;
    in.ladder = params.filterType == FilterType::ladder24;
    in.resonance = params.resonance;
    in.svMode = params.svMode;

    auto& control = block.control;
    control.cutoffLfoOctaves = cutoffLfoOctavesPerDepth * params.lfo2Depth;
    control.cutoffEnvOctaves = filterEnvOctavesPerAmount * params.filterEnvAmount;
    control.driftCentsPerLfo = params.driftVibratoCents;
    control.vibratoCents = vibratoCentsPerDepth * params.lfo1Depth;
    control.slotsRoot = std::sqrt(static_cast<float>(slots));
    for (int j = 0; j < 4; ++j)
    {
        control.modSource[j] = params.modSource[j];
        control.modDest[j] = params.modDest[j];
        control.modAmount[j] = params.modAmount[j];
    }

    block.slots = slots;
    block.keytrack = params.keytrack;
    block.noiseType = params.noiseType;
    block.noiseOn = params.noiseLevel > 0.0f;
}

namespace
{
/** Some of the first n values is not 0 (n is 1, 4, 8 or 16). */
bool anyNonZero(const float* x, int n) noexcept
{
    bool any = false;
    for (int v = 0; v < n; ++v)
        any |= std::abs(x[v]) > 0.0f;
    return any;
}

/** How many of the first n lanes' amplitude envelopes are active. */
int countSounding(const lanes::EnvelopeLanes& amp, int n) noexcept
{
    int count = 0;
    for (int v = 0; v < n; ++v)
        count += amp.state[v] != lanes::EnvelopeLanes::idle ? 1 : 0;
    return count;
}
} // namespace

void SynthEngine::render(float* left, float* right, int startSample, int numSamples, float cutoff) noexcept
{
    if (countActiveVoices() == 0)
    {
        // Nothing sounds: the LFOs only move on, and the sum would be exactly 0.
        for (int n = 0; n < numSamples; ++n)
        {
            pitchLfo.skip();
            filterLfo.skip();
        }
        return;
    }

    // The voices' values that change only with note events, which fall between runs.
    for (int v = 0; v < numVoices; ++v)
    {
        frame.velocity[v] = voices[v].getVelocity();
        frame.keyFactor[v] = voices[v].isActive() ? voices[v].keyFactorFor(block.keytrack) : 1.0f;
        frame.driftCents[v] = voices[v].getDriftCents();
        frame.frequency[v] = voices[v].getFrequency();
    }
    auto& in = block.rows;
    auto& control = block.control;
    const int slots = block.slots;

    // The voices sounding at the start of the run; a voice that falls silent during it
    // is taken out after its last sample. Voices start only between runs.
    int active[numVoices];
    int activeCount = 0;
    for (int v = 0; v < numVoices; ++v)
        if (voices[v].isActive())
            active[activeCount++] = v;

    for (int n = startSample; n < startSample + numSamples; ++n)
    {
        if (activeCount == 0)
        {
            // Nothing sounds: the LFOs only move on, and the sum would be exactly 0.
            pitchLfo.skip();
            filterLfo.skip();
            continue;
        }
        control.p = pitchLfo.next();
        control.q = filterLfo.next();
        control.cutoff = cutoff;
        const int last = active[activeCount - 1];
        in.lanesUsed = last < 1 ? 1 : (last < 4 ? 4 : (last < 8 ? 8 : lanes::voices));
        control.lanesUsed = in.lanesUsed;
        lanes::controlVoices(ampEnvelopes, filterEnvelopes, control, frame.live, frame.pitchOctaves, frame.cutoffHz,
                             frame.cutoffOctaves, frame.gain, frame.panMod);

        // Silent lanes below lanesUsed have no pan modulation, so all of them may be asked.
        in.anyPanMod = anyNonZero(frame.panMod, in.lanesUsed);
        if (block.noiseOn)
            for (int i = 0; i < activeCount; ++i)
            {
                const int v = active[i];
                float voiceNoise[lanes::rows];
                voices[v].drawNoise(slots, block.noiseType, voiceNoise);
                for (int k = 0; k < slots; ++k)
                    frame.noise[k][v] = voiceNoise[k];
            }
        // All sixteen cleared: a fixed count is a few vector stores, not a call.
        alignas(64) float sumLeft[lanes::voices]{}, sumRight[lanes::voices]{};
        lanes::runRows(slotLanes, in, slots, sumLeft, sumRight, frame.cutoff);
        float l = 0.0f, r = 0.0f;
        for (int v = 0; v < in.lanesUsed; ++v)
        {
            l += sumLeft[v];
            r += sumRight[v];
        }
        left[n] += 0.18f * l;
        right[n] += 0.18f * r;

        // A voice that has just fallen silent leaves the run, and its lane adds
        // nothing from now on (a silent lane keeps its state). Voices start only
        // between runs, so the sounding lanes can only become fewer: counting them
        // tells whether the list must be walked.
        if (countSounding(ampEnvelopes, in.lanesUsed) != activeCount)
        {
            int kept = 0;
            for (int i = 0; i < activeCount; ++i)
            {
                const int v = active[i];
                if (voices[v].isActive())
                    active[kept++] = v;
            }
            activeCount = kept;
        }
    }
}

} // namespace corvane
