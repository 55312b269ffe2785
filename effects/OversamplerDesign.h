#pragma once

#include <array>

namespace corvane::oversampler
{

// The filters of JUCE's maximum-quality two-times oversampler (the polyphase
// half-band IIR of juce::dsp::Oversampling): the first-order all-pass
// coefficients that FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod
// gives, split into the direct and the delayed branch as JUCE's stage splits
// them. Up: transition width 0.1 x 0.5, stop band -90 dB; down: 0.12 x 0.5,
// -75 dB. A test compares them with JUCE's design.
inline constexpr std::array<float, 4> upDirect{ 0.045728147f, 0.332501113f, 0.663202047f, 0.933855832f };
inline constexpr std::array<float, 3> upDelayed{ 0.168087542f, 0.504485726f, 0.803780854f };
inline constexpr std::array<float, 3> downDirect{ 0.0542175248f, 0.383087337f, 0.748720944f };
inline constexpr std::array<float, 3> downDelayed{ 0.196797967f, 0.573136389f, 0.914293706f };

} // namespace corvane::oversampler
