#include "SynthEngine.h"

#include <algorithm>

namespace corvane
{

void SynthEngine::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    ageCounter = 0;
    for (auto& voice : voices)
        voice.prepare(sampleRate);
    pitchLfo.prepare(sampleRate);
    filterLfo.prepare(sampleRate);
}

void SynthEngine::startVoice(int index, int note, float velocity, const EngineParams& params)
{
    voices[index].startNote(note, velocity, params, true);
    voices[index].age = ++ageCounter;
}

void SynthEngine::noteOn(int note, float velocity, const EngineParams& params)
{
    int count = params.polyphony;
    if (params.vintage != 0)
        count = std::min(count, 8);
    count = std::clamp(count, 1, numVoices);

    if (params.voiceMode == 0) // Poly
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

    if (params.voiceMode == 2 && voices[0].isActive() && voices[0].isKeyHeld()) // Legato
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

void SynthEngine::render(float* left, float* right, int startSample, int numSamples, const EngineParams& params, float bpm)
{
    const double rate1 = params.lfo1Sync != 0 ? static_cast<double>(params.lfo1Rate) * bpm / 60.0 : params.lfo1Rate;
    const double rate2 = params.lfo2Sync != 0 ? static_cast<double>(params.lfo2Rate) * bpm / 60.0 : params.lfo2Rate;
    pitchLfo.setRate(rate1);
    filterLfo.setRate(rate2);

    for (int n = startSample; n < startSample + numSamples; ++n)
    {
        bool anyActive = false;
        for (const auto& voice : voices)
            anyActive = anyActive || voice.isActive();
        if (!anyActive)
        {
            // Nothing sounds: the LFOs only move on, and the sum would be exactly 0.
            pitchLfo.skip();
            filterLfo.skip();
            continue;
        }
        const float p = pitchLfo.next();
        const float q = filterLfo.next();
        float l = 0.0f, r = 0.0f;
        for (auto& voice : voices)
            if (voice.isActive())
                voice.renderSample(params, p, q, l, r);
        left[n] += 0.18f * l;
        right[n] += 0.18f * r;
    }
}

} // namespace corvane
