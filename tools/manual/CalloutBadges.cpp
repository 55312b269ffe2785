#include "CalloutBadges.h"

#include "Plot.h"

#include "ui/LookAndFeel.h"
#include "ui/Oscilloscope.h"
#include "ui/Panel.h"
#include "ui/WavePreview.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane::manual
{
namespace
{

constexpr float badgeRadius = 13.0f;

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
    explicit ContentAreas(ui::CorvaneAudioProcessorEditor& window) : editor(window)
    {
        collect(editor);
        // The credit line the window paints at its foot.
        areas.push_back(textArea(window.creditArea(), juce::FontOptions(10.0f), ui::CorvaneAudioProcessorEditor::creditText(),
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

} // namespace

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

float distanceToFrame(juce::Point<int> point, const Callout& callout)
{
    float nearest = std::numeric_limits<float>::max();
    for (const auto& r : callout.frameRows())
    {
        const auto inside =
            juce::Point<int>(juce::jlimit(r.getX(), r.getRight(), point.x), juce::jlimit(r.getY(), r.getBottom(), point.y));
        nearest = std::min(nearest, inside.toFloat().getDistanceFrom(point.toFloat()));
    }
    return nearest;
}

juce::Path frameOutline(const Callout& callout, float expandedBy)
{
    // Each row widened by the line's distance, the first also raised and the
    // last lowered by it (the rows meet inside the frame).
    const auto rows = callout.frameRows();
    std::vector<juce::Rectangle<float>> drawn;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        auto r = rows[i].toFloat().expanded(expandedBy, 0.0f);
        if (i == 0)
            r.setTop(r.getY() - expandedBy);
        if (i + 1 == rows.size())
            r.setBottom(r.getBottom() + expandedBy);
        drawn.push_back(r);
    }
    // Down the right side row by row, then up the left side.
    std::vector<juce::Point<float>> corners;
    for (const auto& r : drawn)
    {
        corners.emplace_back(r.getRight(), r.getY());
        corners.emplace_back(r.getRight(), r.getBottom());
    }
    for (auto r = drawn.rbegin(); r != drawn.rend(); ++r)
    {
        corners.emplace_back(r->getX(), r->getBottom());
        corners.emplace_back(r->getX(), r->getY());
    }
    juce::Path outline;
    outline.startNewSubPath(corners.front());
    for (size_t i = 1; i < corners.size(); ++i)
        if (corners[i] != corners[i - 1])
            outline.lineTo(corners[i]);
    outline.closeSubPath();
    return outline.createPathWithRoundedCorners(5.0f);
}

std::vector<PlacedCallout> placeBadges(const std::vector<Callout>& callouts, ui::CorvaneAudioProcessorEditor& editor, int margin,
                                       juce::String& error)
{
    const ContentAreas content(editor);
    const auto window = editor.getLocalBounds();
    const auto picture = window.expanded(margin, 0);
    const int reach = static_cast<int>(badgeRadius) + 3; // the badge and a margin
    const auto fits = [&](juce::Point<int> centre)
    { return picture.reduced(reach, reach).contains(centre) && content.clearOf(centre, reach); };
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
        // Its panel reaching into the margin where the panel lies at the window's side.
        auto wide = home;
        if (home.getX() - window.getX() < 40)
            wide.setLeft(picture.getX());
        if (window.getRight() - home.getRight() < 40)
            wide.setRight(picture.getRight());
        // Nearer to its own frame than to any other of its kind, so that it
        // is not read as another's.
        const auto ownest = [&](juce::Point<int> p)
        {
            const float own = distanceToFrame(p, callouts[i]);
            for (size_t j = 0; j < callouts.size(); ++j)
                if (j != i && callouts[j].isPanel == callouts[i].isPanel && distanceToFrame(p, callouts[j]) <= own)
                    return false;
            return true;
        };
        const auto free = [&](auto offset)
        {
            const auto centre = anchor + offset;
            return home.contains(centre) && fits(centre) && clear(centre);
        };
        // In the panel; else beside it in the margin; where no free place is
        // nearer to it than to its neighbours, the nearest free place.
        auto found =
            std::find_if(offsets.begin(), offsets.end(), [&](auto offset) { return free(offset) && ownest(anchor + offset); });
        // (searched from the frame's near corner: its top left, or its top
        // right when the margin is on the right)
        auto from = anchor;
        if (found == offsets.end())
        {
            if (wide.getRight() > home.getRight())
                from = r.getTopRight();
            found = std::find_if(offsets.begin(), offsets.end(),
                                 [&](auto offset)
                                 {
                                     const auto centre = from + offset;
                                     return wide.contains(centre) && fits(centre) && clear(centre) && ownest(centre);
                                 });
        }
        if (found == offsets.end())
        {
            from = anchor;
            found = std::find_if(offsets.begin(), offsets.end(), free);
        }
        if (found == offsets.end())
        {
            error = "no free place near callout " + juce::String(static_cast<int>(i + 1)) + " (" + callouts[i].label + ")";
            return {};
        }
        placed.push_back({ callouts[i], from + *found });
    }
    return placed;
}

} // namespace corvane::manual
