#include "effects/StereoDelayLine.h"

#include <gtest/gtest.h>

using namespace corvane;

// A pair pushed d samples ago is read back d samples before the write position,
// across the wrap; the two channels keep apart.
TEST(StereoDelayLine, ReadsBackWhatWasWrittenAnyNumberOfSamplesAgo)
{
    StereoDelayLine line;
    line.setSize(7);
    for (int i = 1; i <= 20; ++i) // wraps almost three times
        line.push(static_cast<float>(i), static_cast<float>(-i));
    EXPECT_EQ(line.writePosition(), 20u % 7u);
    for (uint64_t d = 1; d <= 7; ++d)
    {
        const auto k = line.positionBefore(line.writePosition(), d);
        EXPECT_EQ(line.leftAt(k), static_cast<float>(21 - static_cast<int>(d))) << d;
        EXPECT_EQ(line.rightAt(k), -static_cast<float>(21 - static_cast<int>(d))) << d;
    }
    // What a stretch under way reads: positions ahead of the write position wrap too.
    EXPECT_EQ(line.positionAhead(0), line.writePosition());
    EXPECT_EQ(line.positionAhead(6), (line.writePosition() + 6) % 7);
    line.clear();
    EXPECT_EQ(line.writePosition(), 0u);
    for (uint64_t k = 0; k < 7; ++k)
        EXPECT_EQ(line.leftAt(k), 0.0f);
}

// The line holds silence once a whole length of zeros went in since the last
// sound, and skipping silence moves it exactly as pushing zeros does.
TEST(StereoDelayLine, KnowsWhenItHoldsOnlyZerosAndSkipsSilenceLikePushingIt)
{
    StereoDelayLine pushed, skipped;
    for (auto* line : { &pushed, &skipped })
    {
        line->setSize(5);
        EXPECT_TRUE(line->holdsSilence());
        line->push(0.0f, 0.5f);
        EXPECT_FALSE(line->holdsSilence());
    }
    for (int i = 0; i < 4; ++i)
        pushed.push(0.0f, -0.0f);
    skipped.skip(4);
    EXPECT_FALSE(pushed.holdsSilence());
    EXPECT_FALSE(skipped.holdsSilence());
    pushed.push(0.0f, 0.0f);
    skipped.skip(1);
    EXPECT_TRUE(pushed.holdsSilence());
    EXPECT_TRUE(skipped.holdsSilence());
    EXPECT_EQ(pushed.writePosition(), skipped.writePosition());
    skipped.skip(13);
    EXPECT_EQ(skipped.writePosition(), (pushed.writePosition() + 13) % 5);

    StereoDelayLine empty; // a stage with an unsized line passes its signal through
    EXPECT_TRUE(empty.isEmpty());
    empty.skip(64); // and may skip silence like any other: nothing moves
    EXPECT_EQ(empty.writePosition(), 0u);
}
