// The window with numbered callouts placed from its real component bounds.

#include "ManualPictures.h"
#include "Pictures.h"
#include "Plot.h"
#include "Sounds.h"

#include "plugin/PluginProcessor.h"
#include "ui/EditorControls.h"
#include "ui/Knob.h"
#include "ui/LookAndFeel.h"
#include "ui/Oscilloscope.h"
#include "ui/Panel.h"
#include "ui/PluginEditor.h"
#include "ui/WavePreview.h"

#include <vector>

namespace corvane::manual
{
namespace
{

struct Callout
{
    juce::String label;
    juce::Rectangle<int> bounds; // in the editor
    bool isPanel;
};

/** Finds the window's parts, as bounds in the window: by what their
    components are, and by the parameters their controls are named after. */
class PartFinder
{
public:
    explicit PartFinder(juce::Component& window) : editor(window) { collect(editor); }

    /** Around every component that isWanted(component) says yes to. */
    template <typename Wanted> juce::Rectangle<int> allOf(Wanted isWanted) const
    {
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

    juce::Rectangle<int> panel(ui::PanelId id) const
    {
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
        for (auto* child : parent.getChildren())
        {
            all.push_back(child);
            collect(*child);
        }
    }

    juce::Rectangle<int> inEditor(juce::Component& c) const { return editor.getLocalArea(&c, c.getLocalBounds()); }

    /** A parameter's control: the first component named after it (a knob's whole box). */
    juce::Component* controlOf(Param p) const
    {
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
std::vector<Callout> findCallouts(CorvaneAudioProcessorEditor& editor)
{
    const PartFinder find(editor);
    const auto presetChooser = [](juce::Component* c)
    {
        auto* button = dynamic_cast<juce::TextButton*>(c);
        return c->getTitle() == "Preset" ||
               (button != nullptr && (button->getButtonText() == "<" || button->getButtonText() == ">"));
    };
    const auto scope = [](juce::Component* c) { return dynamic_cast<ui::Oscilloscope*>(c) != nullptr; };
    const auto preview = [](juce::Component* c) { return dynamic_cast<ui::WavePreview*>(c) != nullptr; };
    std::vector<Param> steps;
    for (int k = 0; k < 16; ++k)
        steps.push_back(stepParam(k));

    using G = ui::ControlGroup;
    using Id = ui::PanelId;
    return {
        { "Presets", find.allOf(presetChooser), false },
        { "Oscilloscope", find.allOf(scope), false },
        { "OSC panel: the sound sources", find.panel(Id::osc), true },
        { "Shape previews", find.allOf(preview), false },
        { "Wave and noise choices", find.group(G::sourceChoices), false },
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
        { "Macro knobs", find.group(G::macroKnobs), false },
        { "Output", find.group(G::output), false },
    };
}

/** An editor at its default size on a processor playing a held chord, which
    the oscilloscope shows. */
struct EditorOnScreen
{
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
        editor = std::make_unique<CorvaneAudioProcessorEditor>(processor);
    }

    CorvaneAudioProcessor processor;
    std::unique_ptr<CorvaneAudioProcessorEditor> editor;
};

juce::String rectangleJson(juce::Rectangle<int> r)
{
    return "\"x\": " + juce::String(r.getX()) + ", \"y\": " + juce::String(r.getY()) + ", \"w\": " + juce::String(r.getWidth()) +
           ", \"h\": " + juce::String(r.getHeight());
}

constexpr float badgeRadius = 13.0f;

/** A numbered badge: a filled circle with the number, at a point. */
void drawBadge(juce::Graphics& g, juce::Point<float> centre, int number)
{
    const float radius = badgeRadius;
    g.setColour(calloutColour);
    g.fillEllipse(juce::Rectangle<float>(2 * radius, 2 * radius).withCentre(centre));
    g.setColour(juce::Colours::white);
    g.drawEllipse(juce::Rectangle<float>(2 * radius, 2 * radius).withCentre(centre), 2.0f);
    g.setFont(juce::FontOptions(15.0f, juce::Font::bold));
    g.drawText(juce::String(number), juce::Rectangle<float>(2 * radius, 2 * radius).withCentre(centre),
               juce::Justification::centred);
}

/** The width of a text in a font. */
float textWidth(const juce::Font& font, const juce::String& text) { return juce::GlyphArrangement::getStringWidth(font, text); }

/** A text's box inside an area, as drawn with the justification (one line, the font's height). */
juce::Rectangle<int> textArea(juce::Rectangle<int> area, const juce::Font& font, const juce::String& text,
                              juce::Justification where)
{
    const auto size = juce::Rectangle<int>(juce::roundToInt(std::ceil(textWidth(font, text))) + 2,
                                           juce::roundToInt(std::ceil(font.getHeight())));
    return where.appliedToRectangle(size, area).getIntersection(area);
}

/** What the window shows of its components, in the window: controls, captions,
    texts and displays, each as the area it really draws in (a knob's dial and
    value, a toggle's box and text, a caption's text). */
class ContentAreas
{
public:
    explicit ContentAreas(CorvaneAudioProcessorEditor& window) : editor(window)
    {
        collect(editor);
        // The credit line the window paints at its foot.
        const auto credit = juce::Rectangle<int>(20, editor.getHeight() - 24, editor.getWidth() - 40, 18);
        areas.push_back(textArea(credit, juce::FontOptions(10.0f), CorvaneAudioProcessorEditor::creditText(),
                                 juce::Justification::centredRight));
    }

    /** True when a disk there touches none of them. */
    bool clearOf(juce::Point<int> centre, int radius) const
    {
        for (const auto& r : areas)
        {
            const auto nearest =
                juce::Point<int>(juce::jlimit(r.getX(), r.getRight(), centre.x), juce::jlimit(r.getY(), r.getBottom(), centre.y));
            if (nearest.getDistanceSquaredFrom(centre) <= radius * radius)
                return false;
        }
        return true;
    }

private:
    juce::Rectangle<int> inEditor(juce::Component& c, juce::Rectangle<int> local) const { return editor.getLocalArea(&c, local); }

    void add(juce::Component& c)
    {
        const auto local = c.getLocalBounds();
        if (auto* label = dynamic_cast<juce::Label*>(&c))
            areas.push_back(inEditor(c, textArea(local, label->getFont(), label->getText(), label->getJustificationType())));
        else if (auto* toggle = dynamic_cast<juce::ToggleButton*>(&c))
        {
            // JUCE's toggle: a tick box a little wider than the font, then the text.
            const float fontSize = std::min(15.0f, static_cast<float>(toggle->getHeight()) * 0.75f);
            const int width = juce::roundToInt(fontSize * 1.1f) + 14 +
                              juce::roundToInt(textWidth(juce::FontOptions(fontSize), toggle->getButtonText()));
            areas.push_back(inEditor(c, local.withWidth(std::min(local.getWidth(), width))));
        }
        else if (auto* slider = dynamic_cast<juce::Slider*>(&c); slider != nullptr && slider->isRotary())
        {
            const auto layout = slider->getLookAndFeel().getSliderLayout(*slider);
            const auto b = layout.sliderBounds;
            const auto dial = ui::rotaryGeometry(b.getX(), b.getY(), b.getWidth(), b.getHeight(), 0.0f, 0.0f, 0.0f);
            areas.push_back(inEditor(
                c,
                juce::Rectangle<float>(dial.diameter, dial.diameter).withCentre({ dial.centreX, dial.centreY }).toNearestInt()));
            areas.push_back(inEditor(c, textArea(layout.textBoxBounds, juce::FontOptions(15.0f),
                                                 slider->getTextFromValue(slider->getValue()), juce::Justification::centred)));
        }
        else if (dynamic_cast<juce::Slider*>(&c) != nullptr)
            areas.push_back(inEditor(c, local.withHeight(local.getHeight() + 15))); // the step's number under it
        else if (auto* panel = dynamic_cast<ui::Panel*>(&c))
            areas.push_back(inEditor(c, textArea(local.withHeight(28).reduced(14, 0), juce::FontOptions(12.0f, juce::Font::bold),
                                                 panel->getTitle(), juce::Justification::centredLeft)));
        else if (dynamic_cast<juce::ComboBox*>(&c) != nullptr || dynamic_cast<juce::Button*>(&c) != nullptr ||
                 dynamic_cast<ui::WavePreview*>(&c) != nullptr || dynamic_cast<ui::Oscilloscope*>(&c) != nullptr)
            areas.push_back(inEditor(c, local));
    }

    void collect(juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
            if (child->isVisible())
            {
                add(*child);
                collect(*child);
            }
    }

    juce::Component& editor;
    std::vector<juce::Rectangle<int>> areas;
};

struct PlacedCallout
{
    Callout callout;
    juce::Point<int> badge; // the badge's centre in the window
};

/** Each callout with its badge at the free place nearest to where it belongs
    (a group's frame's top left corner; the right end of a panel's top edge),
    clear of the other badges. Empty, with the reason, when one finds no place. */
std::vector<PlacedCallout> placeBadges(const std::vector<Callout>& callouts, const ContentAreas& content,
                                       juce::Rectangle<int> window, juce::String& error)
{
    const int reach = static_cast<int>(badgeRadius) + 3; // the badge and a margin
    const auto fits = [&](juce::Point<int> centre)
    { return window.reduced(reach).contains(centre) && content.clearOf(centre, reach); };
    constexpr int searchReach = 170;
    std::vector<juce::Point<int>> offsets;
    for (int dy = -searchReach; dy <= searchReach; ++dy)
        for (int dx = -searchReach; dx <= searchReach; ++dx)
            offsets.emplace_back(dx, dy);
    std::stable_sort(offsets.begin(), offsets.end(),
                     [](auto a, auto b) { return a.x * a.x + a.y * a.y < b.x * b.x + b.y * b.y; });

    std::vector<PlacedCallout> placed;
    for (size_t i = 0; i < callouts.size(); ++i)
    {
        const auto r = callouts[i].bounds;
        const auto anchor = callouts[i].isPanel ? juce::Point<int>(r.getRight() - 22, r.getY() + 2) : r.getTopLeft();
        const auto clear = [&placed](juce::Point<int> p)
        {
            const int apart = 2 * static_cast<int>(badgeRadius) + 4;
            for (const auto& other : placed)
                if (other.badge.getDistanceSquaredFrom(p) < apart * apart)
                    return false;
            return true;
        };
        // A badge stays in its panel (a panel's own may sit on its edge), so that
        // it is read with what it points at.
        auto home = window;
        for (const auto& other : callouts)
            if (other.isPanel && other.bounds.contains(r.getCentre()))
                home = callouts[i].isPanel ? other.bounds.expanded(static_cast<int>(badgeRadius)) : other.bounds;
        const auto found = std::find_if(offsets.begin(), offsets.end(),
                                        [&](auto offset)
                                        {
                                            const auto centre = anchor + offset;
                                            return home.contains(centre) && fits(centre) && clear(centre);
                                        });
        if (found == offsets.end())
        {
            error = "no free place near callout " + juce::String(static_cast<int>(i + 1)) + " (" + callouts[i].label + ")";
            return {};
        }
        placed.push_back({ callouts[i], anchor + *found });
    }
    return placed;
}

/** The window's picture and its callouts with their badges placed. */
struct WindowWithCallouts
{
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
    result.callouts = placeBadges(findCallouts(editor), ContentAreas(editor), editor.getLocalBounds(), result.error);
    return result;
}

} // namespace

juce::Image windowWithCallouts(juce::String& error)
{
    auto window = windowAndCallouts();
    error = window.error;
    auto image = window.picture;
    juce::Graphics g(image);
    for (size_t i = 0; i < window.callouts.size(); ++i)
    {
        const auto& placed = window.callouts[i];
        if (!placed.callout.isPanel)
        {
            g.setColour(calloutColour);
            g.drawRoundedRectangle(placed.callout.bounds.toFloat().expanded(3.0f), 5.0f, 2.0f);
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
    juce::String json = "{\n  \"window\": { \"w\": " + juce::String(window.picture.getWidth()) +
                        ", \"h\": " + juce::String(window.picture.getHeight()) + " },\n  \"callouts\": [\n";
    for (size_t i = 0; i < callouts.size(); ++i)
        json << "    { \"number\": " << static_cast<int>(i + 1) << ", \"label\": \"" << callouts[i].callout.label << "\", "
             << rectangleJson(callouts[i].callout.bounds) << ", \"badge\": { \"x\": " << callouts[i].badge.x
             << ", \"y\": " << callouts[i].badge.y << " } }" << (i + 1 < callouts.size() ? ",\n" : "\n");
    json << "  ]\n}\n";
    return json;
}

} // namespace corvane::manual
