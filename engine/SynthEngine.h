#pragma once

#include "EngineParams.h"
#include "Lfo.h"
#include "SynthVoice.h"

#include <cstdint>

namespace corvane
{

/** The synth engine: a fixed pool of 16 voices, two global LFOs and the voice modes.

    All operations run on the audio thread and never allocate; prepare()
    runs from the processor's prepareToPlay.
*/
class SynthEngine
{
public:
    static constexpr int numVoices = 16;

    /** Sample rate in Hz; silences every voice, restarts both LFOs and the age count. */
    void prepare(double newSampleRate);

    /** note: MIDI note 0..127; velocity: 0..1. Picks a voice by the record's voice mode. */
    void noteOn(int note, float velocity, const EngineParams& params);

    /** Releases every sounding voice playing this note. */
    void noteOff(int note);

    /** Releases all 16 voices. */
    void allNotesOff();

    /** Adds numSamples samples into left/right from startSample on; bpm is 20..300. */
    void render(float* left, float* right, int startSample, int numSamples, const EngineParams& params, float bpm);

    double getSampleRate() const noexcept { return sampleRate; }
    const SynthVoice& getVoice(int index) const noexcept { return voices[index]; }
    int countActiveVoices() const noexcept;
    double getPitchLfoPhase() const noexcept { return pitchLfo.phase; }
    double getFilterLfoPhase() const noexcept { return filterLfo.phase; }
    double getPitchLfoIncrement() const noexcept { return pitchLfo.increment; }

private:
    void startVoice(int index, int note, float velocity, const EngineParams& params);

    SynthVoice voices[numVoices];
    Lfo pitchLfo;
    Lfo filterLfo;
    uint64_t ageCounter = 0;
    double sampleRate = 44100.0;
};

} // namespace corvane
