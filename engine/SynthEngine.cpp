#include "SynthEngine.h"

namespace corvane
{

void SynthEngine::prepare(double newSampleRate) { sampleRate = newSampleRate; }

void SynthEngine::noteOn(int, float, const EngineParams&) {}

void SynthEngine::noteOff(int) {}

void SynthEngine::allNotesOff() {}

void SynthEngine::render(float*, float*, int, int, const EngineParams&, float) {}

} // namespace corvane
