// corvane-manual: what the musician's manual shows, made from the program
// itself so that the manual cannot drift from it.
//
//   corvane-manual parameters      the parameter reference (Markdown), from the
//                                  parameter table and the tooltips' phrases
//   corvane-manual limits          the "MIDI and limits" page (Markdown), with
//                                  the depths and limits the code uses
//   corvane-manual presets         the presets page (Markdown), from the bank
//   corvane-manual callouts        the numbered callouts on the window (JSON):
//                                  the editor's real component bounds
//   corvane-manual pictures DIR    the window with its callouts, and pictures
//                                  rendered by the plug-in's own sound engine
//
// Needs a display for the window (xvfb-run, as the tests).

#include "ManualPictures.h"
#include "Pages.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
using namespace corvane::manual;

int usage()
{
    std::cerr << "usage: corvane-manual parameters | limits | presets | callouts | pictures DIR\n";
    return 2;
}
} // namespace

int main(int argc, char* argv[])
{
    const juce::StringArray args(argv + 1, argc - 1);
    if (args.size() == 1 && args[0] == "parameters")
    {
        std::cout << parameterReference();
        return 0;
    }
    if (args.size() == 1 && args[0] == "limits")
    {
        std::cout << limitsPage();
        return 0;
    }
    if (args.size() == 1 && args[0] == "presets")
    {
        std::cout << presetsPage();
        return 0;
    }
    if (args.size() == 1 && args[0] == "callouts")
    {
        const juce::ScopedJuceInitialiser_GUI gui;
        juce::String error;
        const auto json = corvane::manual::calloutsJson(error);
        if (error.isNotEmpty())
        {
            std::cerr << "corvane-manual: " << error << "\n";
            return 1;
        }
        std::cout << json;
        return 0;
    }
    if (args.size() == 2 && args[0] == "pictures")
    {
        const juce::ScopedJuceInitialiser_GUI gui;
        const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile(args[1]);
        juce::String error;
        if (!corvane::manual::drawPictures(folder, error))
        {
            std::cerr << "corvane-manual: " << error << "\n";
            return 1;
        }
        return 0;
    }
    return usage();
}
