#pragma once

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace corvane::test
{

/** Frequency in Hz from rising zero crossings (linearly interpolated) of x[begin, end). */
inline double zeroCrossingFrequency(const float* x, int begin, int end, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (int i = begin + 1; i < end; ++i)
    {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double t = (i - 1) + static_cast<double>(-x[i - 1]) / static_cast<double>(x[i] - x[i - 1]);
            if (first < 0.0)
                first = t;
            else
                ++crossings;
            last = t;
        }
    }
    return crossings > 0 ? crossings * sampleRate / (last - first) : 0.0;
}

inline double centsBetween(double f, double reference) { return 1200.0 * std::log2(f / reference); }

/** The largest absolute difference of the pairs of samples it is given. A NaN
    in either sample makes it infinite for good, so that a check that it is 0
    or below a bound fails on it (std::max never picks a NaN). */
template <typename T> class LargestDifference
{
public:
    void add(T a, T b) noexcept
    {
        const T d = std::abs(a - b);
        if (std::isnan(d))
            worst = std::numeric_limits<T>::infinity();
        else if (d > worst)
            worst = d;
    }
    T value() const noexcept { return worst; }

private:
    T worst = 0;
};

/** Magnitude of the DFT of x at frequency hz (Goertzel-style direct sum), Hann-windowed. */
inline double magnitudeAt(const std::vector<float>& x, double hz, double sampleRate)
{
    std::complex<double> sum = 0.0;
    const double n = static_cast<double>(x.size());
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / n);
        sum += w * static_cast<double>(x[i]) * std::polar(1.0, -2.0 * M_PI * hz * static_cast<double>(i) / sampleRate);
    }
    return std::abs(sum) / (0.25 * n);
}

inline double rms(const float* x, int begin, int end)
{
    double sum = 0.0;
    for (int i = begin; i < end; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return end > begin ? std::sqrt(sum / (end - begin)) : 0.0;
}

} // namespace corvane::test
