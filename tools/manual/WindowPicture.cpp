// The window with numbered callouts placed from its real component bounds.

#include "CalloutBadges.h"
#include "ManualPictures.h"
#include "Pictures.h"
#include "Plot.h"
#include "Sounds.h"

#include "processor/PluginProcessor.h"
#include "ui/AllParametersView.h"
#include "ui/EditorControls.h"
#include "ui/Knob.h"
#include "ui/Oscilloscope.h"
#include "ui/Panel.h"
#include "ui/PluginEditor.h"
#include "ui/WavePreview.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace corvane::manual
{
namespace
{

/** Finds the window's parts, as bounds in the window: by what their
    components are, and by the parameters their controls are named after. */
class PartFinder
{
public:
    // Collects every component under the window once; later queries search this list, so
    // components added afterwards are not found.
    explicit PartFinder(juce::Component& window) : editor(window) { collect(editor); }

    /** Around every component that isWanted(component) says yes to. */
    template <typename Wanted> juce::Rectangle<int> allOf(Wanted isWanted) const
    {
        // The first match sets the rectangle and later ones widen it; with no match it stays
        // empty.
        juce::Rectangle<int> r;
        for (auto* c : all)
            if (isWanted(c))
                r = r.isEmpty() ? inEditor(*c) : r.getUnion(inEditor(*c));
        return r;
    }

    /** Around the controls of the parameters. */
    juce::Rectangle<int> around(const std::vector<Param>& params) const
    {
        juce::Rectangle<int> r;
        for (auto p : params)
            if (auto* c = controlOf(p))
                r = r.isEmpty() ? inEditor(*c) : r.getUnion(inEditor(*c));
        return r;
    }

    /** Around the controls of a group of the window's control table. */
    juce::Rectangle<int> group(ui::ControlGroup wanted) const
    {
        std::vector<Param> params;
        for (const auto& row : ui::controlTable)
            if (row.group == wanted)
                params.push_back(row.parameter);
        return around(params);
    }

    /** Around the controls of a group and the captions the window writes
        beside its combo boxes (a caption is part of what the frame points at). */
    juce::Rectangle<int> groupWithCaptions(ui::ControlGroup wanted) const
    {
        // Starts from the group's controls; only combo boxes bring in a caption.
        auto r = group(wanted);
        for (const auto& row : ui::controlTable)
            if (row.group == wanted)
                if (auto* control = controlOf(row.parameter); control != nullptr && dynamic_cast<juce::ComboBox*>(control))
                    for (auto* c : all)
                        if (auto* label = dynamic_cast<juce::Label*>(c);
                            label != nullptr && label->getParentComponent() == control->getParentComponent() &&
                            label->getText() == row.caption &&
                            std::abs(label->getBounds().getCentreY() - control->getBounds().getCentreY()) < 4)
                            r = r.getUnion(inEditor(*label));
        return r;
    }

    /** A group's controls row by row, the rows meeting half-way; empty when
        every row spans the same width (the group's bounds frame it). */
    std::vector<juce::Rectangle<int>> groupRows(ui::ControlGroup wanted) const
    {
        std::vector<juce::Rectangle<int>> rows;
        for (const auto& row : ui::controlTable)
            if (row.group == wanted)
                if (auto* c = controlOf(row.parameter))
                {
                    // Controls are gathered into rows by their exact top edge; a control with the
                    // same top widens that row.
                    const auto box = inEditor(*c);
                    const auto same =
                        std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.getY() == box.getY(); });
                    if (same == rows.end())
                        rows.push_back(box);
                    else
                        *same = same->getUnion(box);
                }
        // Rows from top to bottom, so neighbours can meet.
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.getY() < b.getY(); });
        for (size_t i = 1; i < rows.size(); ++i)
        {
            // The gap is split half-way: a row ending at 200 and the next starting at 220 meet at
            // 210.
            const int meet = (rows[i - 1].getBottom() + rows[i].getY()) / 2;
            rows[i - 1].setBottom(meet);
            rows[i].setTop(meet);
        }
        // When every row has the same left and right edges the plain group frame suffices, so
        // nothing is returned; no rows at all also gives an empty result.
        const bool even = std::all_of(rows.begin(), rows.end(),
                                      [&](const auto& r)
                                      { return r.getX() == rows.front().getX() && r.getRight() == rows.front().getRight(); });
        return even ? std::vector<juce::Rectangle<int>>{} : rows;
    }

    juce::Rectangle<int> panel(ui::PanelId id) const
    {
        // A panel is found by its title matching the title given for its id.
        return allOf(
            [id](juce::Component* c)
            {
                auto* found = dynamic_cast<ui::Panel*>(c);
                return found != nullptr && found->getTitle() == ui::panelTitle(id);
            });
    }

private:
    /** Every component under a parent, depth first. */
    void collect(juce::Component& parent)
    {
        // Depth first, each parent before its children, so a parent comes earlier in the list.
        for (auto* child : parent.getChildren())
        {
            all.push_back(child);
            collect(*child);
        }
    }

    // A component's bounds in the editor's coordinates.
    juce::Rectangle<int> inEditor(juce::Component& c) const { return editor.getLocalArea(&c, c.getLocalBounds()); }

    /** A parameter's control: the first component named after it (a knob's whole box). */
    juce::Component* controlOf(Param p) const
    {
        // Matches a component's title against the parameter's name; when its parent is a Knob the
        // knob is returned, so the frame takes in the knob's whole box.
        for (auto* c : all)
            if (c->getTitle() == specOf(p).name)
            {
                if (auto* knob = dynamic_cast<ui::Knob*>(c->getParentComponent()))
                    return knob;
                return c;
            }
        return nullptr;
    }

    juce::Component& editor;
    std::vector<juce::Component*> all;
};

/** The callouts, in reading order. */
std::vector<Callout> findCallouts(ui::CorvaneAudioProcessorEditor& editor)
{
    const PartFinder find(editor);
    // The preset chooser: the component titled "Preset" and the "<" and ">" buttons.
    const auto presetChooser = [](juce::Component* c)
    {
        auto* button = dynamic_cast<juce::TextButton*>(c);
        return c->getTitle() == "Preset" ||
               (button != nullptr && (button->getButtonText() == "<" || button->getButtonText() == ">"));
    };
    const auto scope = [](juce::Component* c) { return dynamic_cast<ui::Oscilloscope*>(c) != nullptr; };
    const auto preview = [](juce::Component* c) { return dynamic_cast<ui::WavePreview*>(c) != nullptr; };
    // The sixteen gate step parameters.
    std::vector<Param> steps;
    for (int k = 0; k < 16; ++k)
        steps.push_back(stepParam(k));

    using G = ui::ControlGroup;
    using Id = ui::PanelId;
    // The order of this list gives the badge numbers (1 upward); the third field marks whole
    // panels, and only the macro knobs carry rows for a stepped frame.
    return {
        { "Presets", find.allOf(presetChooser), false },
        { "Oscilloscope", find.allOf(scope), false },
        { "OSC panel: the sound sources", find.panel(Id::osc), true },
        { "Shape previews", find.allOf(preview), false },
        { "Wave and noise choices", find.groupWithCaptions(G::sourceChoices), false },
        { "Levels, unison and detune", find.group(G::sourceLevels), false },
        { "FILTER panel", find.panel(Id::filter), true },
        { "Filter type and mode", find.group(G::filterChoices), false },
        { "Filter knobs", find.group(G::filterKnobs), false },
        { "MOD panel: envelope, LFOs, matrix", find.panel(Id::mod), true },
        { "LFO sync switches", find.group(G::lfoSync), false },
        { "Matrix sources and targets", find.group(G::matrixRouting), false },
        { "Amplitude envelope", find.group(G::ampEnvelope), false },
        { "Matrix amounts", find.group(G::matrixAmounts), false },
        { "ARP / GATE panel", find.panel(Id::arp), true },
        { "Arpeggiator and gate controls", find.group(G::arpAndGate), false },
        { "Gate steps", find.around(steps), false },
        { "FX panel", find.panel(Id::fx), true },
        { "Bypass and delay time", find.group(G::fxChoices), false },
        { "Effect knobs", find.group(G::fxKnobs), false },
        { "MACROS panel", find.panel(Id::macros), true },
        { "Vintage and voice mode", find.group(G::macroChoices), false },
        { "Macro knobs", find.group(G::macroKnobs), false, find.groupRows(G::macroKnobs) },
        { "Output", find.group(G::output), false },
    };
}

/** An editor at its default size on a processor playing a held chord, which
    the oscilloscope shows. */
struct EditorOnScreen
{
    // The chord's note-ons sit at sample 0 of the first block and are cleared after it, so they
    // are sent once; twenty blocks of 512 samples (about 0.21 s) run the held chord before the
    // editor is built on the processor.
    EditorOnScreen()
    {
        processor.setPlayConfigDetails(0, 2, sampleRate, blockSize);
        processor.prepareToPlay(sampleRate, blockSize);
        processor.applyFactoryPreset("Lead / Anthem Horizon");
        juce::MidiBuffer chord;
        for (int note : { 45, 57, 60, 64 })
            chord.addEvent(juce::MidiMessage::noteOn(1, note, 1.0f), 0);
        juce::AudioBuffer<float> buffer(2, blockSize);
        for (int i = 0; i < 20; ++i)
        {
            processor.processBlock(buffer, chord);
            chord.clear();
        }
        editor = std::make_unique<ui::CorvaneAudioProcessorEditor>(processor);
    }

    // The processor is declared before the editor, so members destroyed in reverse order remove
    // the editor first.
    CorvaneAudioProcessor processor;
    std::unique_ptr<ui::CorvaneAudioProcessorEditor> editor;
};

juce::String rectangleJson(juce::Rectangle<int> r)
{
    // Only the fields, without braces, so callers can place them inside their own objects.
    return "\"x\": " + juce::String(r.getX()) + ", \"y\": " + juce::String(r.getY()) + ", \"w\": " + juce::String(r.getWidth()) +
           ", \"h\": " + juce::String(r.getHeight());
}

/** The plain strip each side of the window in its picture, where a badge may
    sit when the window leaves no place nearer to its own frame. */
constexpr int pictureMargin = 32;

/** The window's picture and its callouts with their badges placed. */
struct WindowWithCallouts
{
    // The snapshot at scale 1, the editor's own size.
    juce::Image picture; // without the callouts
    std::vector<PlacedCallout> callouts;
    juce::String error;
};

WindowWithCallouts windowAndCallouts()
{
    EditorOnScreen screen;
    auto& editor = *screen.editor;
    WindowWithCallouts result;
    result.picture = editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f);
    // Badges are placed with the picture's margin available; error receives the reason when one
    // finds no place.
    result.callouts = placeBadges(findCallouts(editor), editor, pictureMargin, result.error);
    return result;
}

} // namespace

juce::Image gateStepsPicture()
{
    EditorOnScreen screen;
    auto& editor = *screen.editor;
    std::vector<Param> steps;
    for (int k = 0; k < 16; ++k)
        steps.push_back(stepParam(k));
    // The sliders and the numbers the window writes under them.
    const auto area =
        PartFinder(editor).around(steps).expanded(6, 0).withTrimmedBottom(-16).getIntersection(editor.getLocalBounds());
    // Scale 2 enlarges the steps to twice their size.
    return editor.createComponentSnapshot(area, true, 2.0f);
}

juce::Image allParametersPicture()
{
    CorvaneAudioProcessor processor;
    ui::AllParametersView view(processor.getParameterState());
    // Height fixed at 640 px, the width the view's own.
    view.setSize(view.getWidth(), 640);
    return view.createComponentSnapshot(view.getLocalBounds(), true, 1.0f);
}

juce::Image windowWithCallouts(juce::String& error)
{
    auto window = windowAndCallouts();
    error = window.error;
    // The canvas is the window plus a 32 px margin at each side; the window sits at x 32.
    auto image = canvas(window.picture.getWidth() + 2 * pictureMargin, window.picture.getHeight());
    juce::Graphics g(image);
    g.drawImageAt(window.picture, pictureMargin, 0);
    // The shift lets callout bounds in window coordinates be drawn unchanged.
    g.setOrigin(pictureMargin, 0); // the callouts are in the window's coordinates
    for (size_t i = 0; i < window.callouts.size(); ++i)
    {
        const auto& placed = window.callouts[i];
        // Panels get only a badge, no frame.
        if (!placed.callout.isPanel)
        {
            g.setColour(calloutColour);
            // A plain rounded frame 3 px outside the bounds, or the stepped outline through the
            // rows when there are any.
            if (placed.callout.rows.empty())
                g.drawRoundedRectangle(placed.callout.bounds.toFloat().expanded(3.0f), 5.0f, 2.0f);
            else
                g.strokePath(frameOutline(placed.callout, 3.0f), juce::PathStrokeType(2.0f));
        }
    }
    // The badges over every frame.
    for (size_t i = 0; i < window.callouts.size(); ++i)
        drawBadge(g, window.callouts[i].badge.toFloat(), static_cast<int>(i + 1));
    return image;
}

juce::String calloutsJson(juce::String& error)
{
    const auto window = windowAndCallouts();
    error = window.error;
    const auto& callouts = window.callouts;
    // The window's size and the margin come first, so a reader can map the callouts onto the
    // picture.
    juce::String json = "{\n  \"window\": { \"w\": " + juce::String(window.picture.getWidth()) +
                        ", \"h\": " + juce::String(window.picture.getHeight()) +
                        " },\n  \"margin\": " + juce::String(pictureMargin) + ",\n  \"callouts\": [\n";
    for (size_t i = 0; i < callouts.size(); ++i)
    {
        const auto& callout = callouts[i].callout;
        json << "    { \"number\": " << static_cast<int>(i + 1) << ", \"label\": \"" << callout.label << "\", "
             << rectangleJson(callout.bounds) << ", \"panel\": " << (callout.isPanel ? "true" : "false") << ", \"frame\": [";
        // The frame as its rectangles, one per row when the callout has rows.
        const auto rows = callout.frameRows();
        for (size_t k = 0; k < rows.size(); ++k)
            json << (k > 0 ? ", " : "") << "{ " << rectangleJson(rows[k]) << " }";
        // The badge's centre, then a comma after every entry but the last.
        json << "], \"badge\": { \"x\": " << callouts[i].badge.x << ", \"y\": " << callouts[i].badge.y << " } }"
             << (i + 1 < callouts.size() ? ",\n" : "\n");
    }
    json << "  ]\n}\n";
    return json;
}

} // namespace corvane::manual
