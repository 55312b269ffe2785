/*
 * Checks the fast lane functions against the standard library and against each other. One sweep
 * table compares exp2, tanh and sin, and sinTurns of a double, over evenly spaced inputs, and
 * measures error in units in the last place. A second test pins tanh's limits, its sign symmetry
 * and how it handles NaN and infinity. A third requires that the four-lane and in-place versions
 * give exactly the bits of the one-lane versions.
 */
#include "dsp/FastMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

using namespace corvane;

namespace
{
/** Distance in representable floats between a and b (same sign assumed near 0 too). */
int64_t ulpDistance(float a, float b)
{
    int32_t ia, ib;
    std::memcpy(&ia, &a, sizeof ia);
    std::memcpy(&ib, &b, sizeof ib);
    // Map the sign-magnitude bits onto a monotonic integer line.
    const int64_t la = ia < 0 ? -static_cast<int64_t>(ia & 0x7fffffff) : ia;
    const int64_t lb = ib < 0 ? -static_cast<int64_t>(ib & 0x7fffffff) : ib;
    // Adjacent floats give 1. For example, 1.0f is 0x3f800000 and the next float up is 0x3f800001.
    return la > lb ? la - lb : lb - la;
}

struct Sweep
{
    const char* name;
    std::function<float(float)> fast;
    std::function<float(float)> exact;
    float from, to;
    int64_t maxUlps;
    // Largest error accepted, counted in representable floats, where the absolute floor does not
    // already pass the sample.
    float absoluteFloor; // errors below this absolute size are accepted (near zeros of sin)
};
} // namespace

TEST(FastMath, StaysWithinAFewUlpsOfTheLibrary)
{
    const Sweep sweeps[] = {
        { "exp2", exp2Lane, [](float x) { return std::exp2(x); }, -30.0f, 30.0f, 3, 0.0f },
        { "tanh", tanhLane, [](float x) { return std::tanh(x); }, -12.0f, 12.0f, 4, 0.0f },
        { "tanh near 0", tanhLane, [](float x) { return std::tanh(x); }, -1e-3f, 1e-3f, 1, 0.0f },
        { "sin", sinLane, [](float x) { return std::sin(x); }, -9.0f, 9.0f, 3, 2e-7f },
        { "sin of turns", [](float t) { return sinTurns(static_cast<double>(t)); },
          [](float t) { return static_cast<float>(std::sin(6.283185307179586 * static_cast<double>(t))); }, 0.0f, 1.0f, 2,
          1e-7f },
    };
    for (const auto& sweep : sweeps)
    {
        int64_t worst = 0;
        // An odd count puts both ends in the sweep. For exp2 over -30 to 30 the step is 60 /
        // 400000 = 0.00015.
        const int count = 400001;
        for (int i = 0; i < count; ++i)
        {
            const float x = sweep.from + (sweep.to - sweep.from) * static_cast<float>(i) / static_cast<float>(count - 1);
            const float fast = sweep.fast(x);
            const float exact = sweep.exact(x);
            // Near a zero of sin the exact value is tiny, so a small absolute error can be many
            // ulps. Such samples are only held to the floor.
            if (std::abs(fast - exact) <= sweep.absoluteFloor)
                continue;
            worst = std::max(worst, ulpDistance(fast, exact));
        }
        EXPECT_LE(worst, sweep.maxUlps) << sweep.name;
    }
}

TEST(FastMath, TanhLimitsAndSpecialValues)
{
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(tanhLane(0.0f), 0.0f);
    EXPECT_EQ(tanhLane(30.0f), 1.0f);
    EXPECT_EQ(tanhLane(-30.0f), -1.0f);
    EXPECT_EQ(tanhLane(inf), 1.0f);
    EXPECT_EQ(tanhLane(-inf), -1.0f);
    EXPECT_TRUE(std::isnan(tanhLane(std::numeric_limits<float>::quiet_NaN())));
    // Stepping by 0.001 in float drifts, which only moves the points tested, not which checks
    // apply.
    for (float x = -20.0f; x <= 20.0f; x += 0.001f) // odd and never beyond +-1
    {
        ASSERT_EQ(tanhLane(-x), -tanhLane(x)) << x;
        ASSERT_LE(std::abs(tanhLane(x)), 1.0f) << x;
    }
}

TEST(FastMath, VectorVersionsGiveTheSameBits)
{
    for (float x = -20.0f; x <= 20.0f; x += 0.0007f)
    {
        const Float4 in{ x, -x, 0.5f * x, x + 0.25f };
        const Float4 t = tanhLanes(in);
        const Float4 s = sinLanes(in);
        for (int lane = 0; lane < 4; ++lane)
        {
            ASSERT_EQ(t[lane], tanhLane(in[lane])) << in[lane];
            ASSERT_EQ(s[lane], sinLane(in[lane])) << in[lane];
        }
    }
    // Over stretches: sixteen at a time, then the rest four at a time.
    std::vector<float> values;
    for (float x = -20.0f; x <= 20.0f; x += 0.0013f)
        values.push_back(x);
    // 16 is a whole stretch of sixteen, 37 leaves five over after two sixteens, and 3 is shorter
    // than four.
    for (const int length : { 16, 37, 3 })
        for (size_t from = 0; from + static_cast<size_t>(length) <= values.size(); from += static_cast<size_t>(length))
        {
            // Forty floats hold the longest window, 37.
            float t[40], s[40];
            std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(from), length, t);
            std::copy_n(t, length, s);
            tanhInPlace(t, length);
            sinInPlace(s, length);
            for (int i = 0; i < length; ++i)
            {
                const float x = values[from + static_cast<size_t>(i)];
                ASSERT_EQ(t[i], tanhLane(x)) << x;
                ASSERT_EQ(s[i], sinLane(x)) << x;
            }
        }
}
