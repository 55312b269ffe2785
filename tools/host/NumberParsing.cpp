// Strict parsing of numbers typed on the command line.

#include "PluginHost.h"

#include <cmath>
#include <cstdlib>

namespace corvane::host
{

bool parseNumber(const juce::String& text, double& value)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || !trimmed.containsOnly("0123456789.-+eE"))
        return false;
    value = trimmed.getDoubleValue();
    return std::isfinite(value);
}

} // namespace corvane::host
