#pragma once

#include "EngineParams.h"
#include "Lfo.h"
#include "SynthVoice.h"
#include "VoiceLanes.h"

#include <cstdint>

namespace corvane
{

namespace test
{
struct Internals; // tests/support/Internals.h: what tests read inside
}

/** The synth engine: a fixed pool of 16 voices, two global LFOs and the voice modes.

    All operations run on the audio thread and never allocate; prepare()
    runs from the processor's prepareToPlay.
*/
class SynthEngine
{
public:
    static constexpr int numVoices = 16;
    /** The voices new notes may take while Vintage is on. */
    static constexpr int vintageVoices = 8;

    SynthEngine() noexcept;
    SynthEngine(const SynthEngine&) = delete; // the voices point at the engine's envelopes
    SynthEngine& operator=(const SynthEngine&) = delete;

    /** Sample rate in Hz; silences every voice, restarts both LFOs and the age count. */
    void prepare(double newSampleRate);

    /** note: MIDI note 0..127; velocity: 0..1. Picks a voice by the record's voice mode. */
    void noteOn(int note, float velocity, const EngineParams& params);

    /** Releases every sounding voice playing this note. */
    void noteOff(int note);

    /** Releases all 16 voices. */
    void allNotesOff();

    /** Silences every voice playing this note at once, without a release
        (note < 0: every voice). */
    void chokeNote(int note) noexcept;

    /** Back to the state prepare left (every voice silent, both LFOs and the
        age count restarted), at the same sample rate; never allocates. */
    void reset() noexcept;

    /** The block's settings (every field but the cutoff, which render takes) and
        its tempo in BPM (20..300), for the runs to come. */
    void setParameters(const EngineParams& params, float bpm) noexcept;

    /** Adds numSamples samples into left/right from startSample on, with the
        settings given last to setParameters; cutoff in Hz. */
    void render(float* left, float* right, int startSample, int numSamples, float cutoff) noexcept;

    int countActiveVoices() const noexcept;

private:
    friend struct test::Internals;

    void startVoice(int index, int note, float velocity, const EngineParams& params);
    void silenceVoice(int index) noexcept;

    SynthVoice voices[numVoices];
    lanes::EnvelopeLanes ampEnvelopes, filterEnvelopes; // voice v is lane v
    lanes::VoiceLanes slotLanes;                        // every voice's unison slots: oscillators and filters
    Lfo pitchLfo;
    Lfo filterLfo;
    uint64_t ageCounter = 0;
    double sampleRate = 44100.0;

    // Values that change only with the block's settings, kept with their inputs.
    int panUnison = 0;
    float panSpread = -1.0f;
    float positions[lanes::rows]{};
    float panLeft[lanes::rows]{};
    float panRight[lanes::rows]{};
    float ratioCents = 0.0f, ratioSemis = 0.0f, ratio2 = 1.0f;

    /** What holds for the block: set by setParameters. */
    struct BlockSettings
    {
        lanes::RowInputs rows{};
        lanes::ControlInputs control{};
        int slots = 1;
        float keytrack = 0.0f;
        NoiseType noiseType = NoiseType::white;
        bool noiseOn = false;
    };
    BlockSettings block;

    /** Every voice's values for the run (velocity, key factor, drift, note
        frequency) and for the sample being rendered, one per lane. */
    struct alignas(64) SampleFrame
    {
        float velocity[lanes::voices]{}, keyFactor[lanes::voices]{}, driftCents[lanes::voices]{};
        int32_t live[lanes::voices]{};
        float frequency[lanes::voices]{}, pitchOctaves[lanes::voices]{}, cutoffHz[lanes::voices]{};
        float cutoffOctaves[lanes::voices]{}, gain[lanes::voices]{}, panMod[lanes::voices]{}, cutoff[lanes::voices]{};
        float noise[lanes::rows][lanes::voices]{};
    };
    SampleFrame frame;
};

} // namespace corvane
