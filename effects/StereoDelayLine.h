#pragma once

#include "QuietRun.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane
{

/** A circular stereo line: one sample pair written at a time, read back a
    whole number of samples later (or, through at(), anywhere in between). It
    knows when it holds only zeros, so the stage around it can rest. Empty until
    sized; a stage with an empty line passes its signal through. */
class StereoDelayLine
{
public:
    /** Length in samples (allocates: prepare time only); clears the line. */
    void setSize(size_t numSamples)
    {
        left.assign(numSamples, 0.0f);
        right.assign(numSamples, 0.0f);
        clear();
    }

    /** Zeros every sample; the next write goes to position 0. */
    void clear() noexcept
    {
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        writeIndex = 0;
        quiet.reset(left.size());
    }

    size_t size() const noexcept { return left.size(); }
    bool isEmpty() const noexcept { return left.empty(); }

    /** Where the next pair goes, 0 .. size - 1. */
    uint64_t writePosition() const noexcept { return writeIndex; }

    /** The position delay samples (1 .. size) before position w. */
    uint64_t positionBefore(uint64_t w, uint64_t delay) const noexcept
    {
        const uint64_t n = left.size();
        return w >= delay ? w - delay : w + n - delay; // (w + n - delay) mod n
    }

    /** The position ahead samples (0 .. size - 1) after the write position. */
    uint64_t positionAhead(uint64_t ahead) const noexcept
    {
        const uint64_t w = writeIndex + ahead;
        return w >= left.size() ? w - left.size() : w;
    }

    /** The pair at a position (0 .. size - 1). */
    float leftAt(uint64_t position) const noexcept { return left[position]; }
    float rightAt(uint64_t position) const noexcept { return right[position]; }

    /** Writes a pair at the write position and moves it on by one. */
    void push(float l, float r) noexcept
    {
        left[writeIndex] = l;
        right[writeIndex] = r;
        quiet.write(l, r);
        if (++writeIndex == left.size())
            writeIndex = 0;
    }

    /** What numSamples pushes of silence do while holdsSilence(): only the write
        position moves (nothing at all on an empty line). */
    void skip(int numSamples) noexcept
    {
        if (left.empty())
            return;
        writeIndex = (writeIndex + static_cast<uint64_t>(numSamples)) % left.size();
        quiet.skip(numSamples);
    }

    /** True when every sample of the line is 0. */
    bool holdsSilence() const noexcept { return quiet.covers(left.size()); }

private:
    std::vector<float> left, right;
    uint64_t writeIndex = 0;
    QuietRun quiet; // of what the line was given
};

} // namespace corvane
