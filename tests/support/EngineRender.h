#pragma once

#include "engine/SynthEngine.h"

namespace corvane::test
{

/** A run as the processor plays it: the block's settings and tempo given to
    the engine, then numSamples rendered from start with the record's cutoff. */
inline void renderWith(SynthEngine& engine, float* left, float* right, int start, int numSamples, const EngineParams& params,
                       float bpm)
{
    engine.setParameters(params, bpm);
    engine.render(left, right, start, numSamples, params.cutoffHz);
}

} // namespace corvane::test
