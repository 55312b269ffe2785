// The manual's pictures written into a folder.

#include "ManualPictures.h"

#include "Pictures.h"
#include "Sounds.h"

#include "model/FactoryPresets.h"
#include "tools/common/PngFile.h"

namespace corvane::manual
{
namespace
{

// Adds the path to a failed write's message.
bool writePng(const juce::Image& image, const juce::File& file, juce::String& error)
{
    const auto written = tools::writePngFile(image, file);
    if (!written)
        error = "cannot write " + file.getFullPathName();
    return written;
}

} // namespace

// Lowercases the label, turns every character that is not a letter or digit into a dash, collapses
// runs of dashes and trims dashes at both ends: "Lead / Anthem Horizon" becomes
// "preset-lead-anthem-horizon.png".
juce::String presetPictureName(const juce::String& label)
{
    juce::String name;
    for (auto c : label.toLowerCase())
        name += juce::CharacterFunctions::isLetterOrDigit(c) ? juce::String::charToString(c) : juce::String("-");
    while (name.contains("--"))
        name = name.replace("--", "-");
    return "preset-" + name.trimCharactersAtStart("-").trimCharactersAtEnd("-") + ".png";
}

bool drawPictures(const juce::File& folder, juce::String& error)
{
    if (!folder.createDirectory())
    {
        error = "cannot create " + folder.getFullPathName();
        return false;
    }
    // Failure here is read from error being set, so error must arrive empty.
    const auto window = windowWithCallouts(error);
    if (error.isNotEmpty())
        return false;
    // The || chain stops at the first picture that fails, leaving that file's message in error,
    // and the later pictures are not written.
    if (!writePng(window, folder.getChildFile("window.png"), error) ||
        !writePng(allParametersPicture(), folder.getChildFile("all-parameters.png"), error) ||
        !writePng(gateStepsPicture(), folder.getChildFile("gate-steps.png"), error) ||
        !writePng(waveShapes(), folder.getChildFile("wave-shapes.png"), error) ||
        !writePng(filterResponses(), folder.getChildFile("filter-responses.png"), error) ||
        !writePng(envelopePicture(), folder.getChildFile("envelope.png"), error) ||
        !writePng(gatePicture(), folder.getChildFile("gate.png"), error) ||
        !writePng(macroLaws(), folder.getChildFile("macro-laws.png"), error))
        return false;

    // Each factory preset playing a fixed phrase: a chord, then three notes.
    const std::vector<Note> phrase = { { 0.0, 1.4, 57 }, { 0.0, 1.4, 60 }, { 0.0, 1.4, 64 },
                                       { 1.5, 1.9, 64 }, { 2.0, 2.4, 67 }, { 2.5, 3.2, 69 } };
    // Every label of the factory bank renders the same phrase, so the pictures differ only by
    // preset; the first failed write ends the run.
    for (const auto& label : presetLabels(factoryBankText()))
        if (!writePng(spectrogram(render({}, phrase, 4.5, label)), folder.getChildFile(presetPictureName(label)), error))
            return false;
    return true;
}

} // namespace corvane::manual
