#pragma once

#include "dsp/Choices.h"

namespace corvane
{

// The choices only the plug-in reads (the arpeggiator and the delay's timing),
// defined as the engine's are: one list of items in order.

#define CORVANE_ARP_MODE_ITEMS(X) X(up, "Up") X(down, "Down") X(upDown, "UpDown") X(random, "Random") X(chord, "Chord")
CORVANE_DEFINE_CHOICE(ArpMode, CORVANE_ARP_MODE_ITEMS)

// A note length for the arpeggiator's rate and the delay.
#define CORVANE_SYNC_DIVISION_ITEMS(X)                                                                                           \
 X(whole, "1/1")                                                                                                                 \
 X(half, "1/2")                                                                                                                  \
 X(quarter, "1/4")                                                                                                               \
 X(eighth, "1/8")                                                                                                                \
 X(sixteenth, "1/16")                                                                                                            \
 X(eighthTriplet, "1/8T")                                                                                                        \
 X(sixteenthTriplet, "1/16T")
CORVANE_DEFINE_CHOICE(SyncDivision, CORVANE_SYNC_DIVISION_ITEMS)

/** A note length in beats (a beat is a quarter note; the triplets as the nearest floats). */
constexpr float beatsOf(SyncDivision division) noexcept
{
    switch (division)
    {
        case SyncDivision::whole: return 4.0f;
        case SyncDivision::half: return 2.0f;
        case SyncDivision::quarter: return 1.0f;
        case SyncDivision::eighth: return 0.5f;
        case SyncDivision::sixteenth: return 0.25f;
        case SyncDivision::eighthTriplet: return 0.33333334f;
        case SyncDivision::sixteenthTriplet: return 0.16666667f;
    }
    return 0.25f;
}

} // namespace corvane
