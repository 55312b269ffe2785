#pragma once

#include "tools/common/AtomicFile.h"

#include <juce_graphics/juce_graphics.h>

namespace corvane::tools
{

/** Writes an image as a PNG file that appears only when complete; false, and
    the file as it was, when it cannot be written. */
inline bool writePngFile(const juce::Image& image, const juce::File& file)
{
    return writeFileAtomically(file,
                               [&](const juce::File& temporary)
                               {
                                   juce::FileOutputStream stream(temporary);
                                   juce::PNGImageFormat png;
                                   return stream.openedOk() && png.writeImageToStream(image, stream);
                               });
}

} // namespace corvane::tools
