#pragma once

#include "EngineParams.h"

namespace corvane
{

/** The synth engine: turns note events into the dry stereo signal.

    All operations run on the audio thread and never allocate; prepare()
    runs from the processor's prepareToPlay.
*/
class SynthEngine
{
public:
    /** Sample rate in Hz; resets the note-start counter and both LFO phases. */
    void prepare(double newSampleRate);

    /** note: MIDI note 0..127; velocity: 0..1. */
    void noteOn(int note, float velocity, const EngineParams& params);
    void noteOff(int note);
    void allNotesOff();

    /** Adds numSamples samples into left/right from startSample on; bpm is 20..300. */
    void render(float* left, float* right, int startSample, int numSamples, const EngineParams& params, float bpm);

    double getSampleRate() const noexcept { return sampleRate; }

private:
    double sampleRate = 44100.0;
};

} // namespace corvane
