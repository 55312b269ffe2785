#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace corvane::tools
{

/** Writes a file so that it appears only when complete: `write` fills a
    temporary file beside it, which then replaces it in one step. False, and
    the file as it was, when `write` fails or the move does. */
inline bool writeFileAtomically(const juce::File& file, const std::function<bool(const juce::File& temporary)>& write)
{
    const juce::TemporaryFile temporary(file);
    return write(temporary.getFile()) && temporary.overwriteTargetFileWithTemporary();
}

} // namespace corvane::tools
