#pragma once

// What the manual's pictures are drawn with: the paper, the plot frames and
// their lines and labels.

#include "ui/Palette.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <functional>
#include <vector>

namespace corvane::manual
{

inline const juce::Colour calloutColour{ 0xFFC0392B };
inline const juce::Colour paper{ 0xFFFFFFFF };
inline const juce::Colour grid{ 0xFFDDE2D5 };

/** A plot area with a title; maps x and y ranges onto it. */
struct Plot
{
    juce::Graphics& g;
    juce::Rectangle<float> area;
    float x0, x1, y0, y1;
    bool logX = false;

    float px(float x) const
    {
        const float t = logX ? std::log(x / x0) / std::log(x1 / x0) : (x - x0) / (x1 - x0);
        return area.getX() + t * area.getWidth();
    }
    float py(float y) const { return area.getBottom() - (y - y0) / (y1 - y0) * area.getHeight(); }

    void frame(const juce::String& title)
    {
        g.setColour(paper);
        g.fillRect(area);
        g.setColour(grid);
        g.drawRect(area, 1.0f);
        g.setColour(ui::inkColour);
        g.setFont(juce::FontOptions(14.0f, juce::Font::bold));
        g.drawText(title, area.withHeight(20.0f).translated(0.0f, -22.0f), juce::Justification::centredLeft);
    }

    /** What a line does where its values leave the y range: held at the edge, or cut off there. */
    enum class Beyond
    {
        hold,
        cut
    };

    void line(const std::vector<float>& xs, const std::vector<float>& ys, juce::Colour colour, float thickness = 1.6f,
              Beyond beyond = Beyond::hold)
    {
        juce::Path path;
        bool drawing = false;
        for (size_t i = 0; i < xs.size(); ++i)
        {
            const float y = py(ys[i]);
            const bool outside = y < area.getY() || y > area.getBottom();
            if (beyond == Beyond::cut && outside)
            {
                // The segment to the edge, then nothing until the line comes back.
                if (drawing && i > 0)
                {
                    const float edge = y > area.getBottom() ? area.getBottom() : area.getY();
                    const float previous = py(ys[i - 1]);
                    const float t = (edge - previous) / (y - previous);
                    path.lineTo(px(xs[i - 1]) + t * (px(xs[i]) - px(xs[i - 1])), edge);
                }
                drawing = false;
                continue;
            }
            const juce::Point<float> p(px(xs[i]), juce::jlimit(area.getY(), area.getBottom(), y));
            if (!drawing)
                path.startNewSubPath(p);
            else
                path.lineTo(p);
            drawing = true;
        }
        g.setColour(colour);
        g.strokePath(path, juce::PathStrokeType(thickness));
    }

    void label(const juce::String& text, float x, float y, juce::Justification where = juce::Justification::centred)
    {
        g.setFont(juce::FontOptions(12.0f));
        g.setColour(ui::inkColour);
        g.drawText(text, juce::Rectangle<float>(110.0f, 16.0f).withCentre({ x, y }), where);
    }

    /** Tick marks and their values under the area, and the axis' name (with its unit) below them. */
    void xAxis(const std::vector<float>& ticks, const std::function<juce::String(float)>& text, const juce::String& name)
    {
        for (float x : ticks)
        {
            g.setColour(grid.darker(0.3f));
            g.drawVerticalLine(juce::roundToInt(px(x)), area.getBottom(), area.getBottom() + 4.0f);
            label(text(x), px(x), area.getBottom() + 12.0f);
        }
        g.setFont(juce::FontOptions(12.0f, juce::Font::bold));
        g.setColour(ui::inkColour);
        g.drawText(name, juce::Rectangle<float>(area.getX(), area.getBottom() + 22.0f, area.getWidth(), 16.0f),
                   juce::Justification::centred);
    }

    /** Tick marks and their values left of the area, and the axis' name above them. */
    void yAxis(const std::vector<float>& ticks, const std::function<juce::String(float)>& text, const juce::String& name)
    {
        for (float y : ticks)
        {
            g.setColour(grid.darker(0.3f));
            g.drawHorizontalLine(juce::roundToInt(py(y)), area.getX() - 4.0f, area.getX());
            label(text(y), area.getX() - 8.0f - 55.0f, py(y), juce::Justification::centredRight);
        }
        g.setFont(juce::FontOptions(12.0f, juce::Font::bold));
        g.setColour(ui::inkColour);
        g.drawText(name, juce::Rectangle<float>(area.getX() - 60.0f, area.getY() - 2.0f, 52.0f, 16.0f),
                   juce::Justification::centredRight);
    }

    /** A legend entry in the area's top right corner: a swatch, then its text beside it. */
    void legend(int row, const juce::String& text, juce::Colour colour)
    {
        const float top = area.getY() + 8.0f + 18.0f * static_cast<float>(row);
        const float left = area.getRight() - 150.0f;
        g.setColour(colour);
        g.fillRect(left, top + 6.0f, 18.0f, 4.0f);
        g.setFont(juce::FontOptions(12.0f));
        g.setColour(ui::inkColour);
        g.drawText(text, juce::Rectangle<float>(left + 24.0f, top, 120.0f, 16.0f), juce::Justification::centredLeft);
    }
};

inline juce::Image canvas(int w, int h)
{
    juce::Image image(juce::Image::RGB, w, h, true);
    juce::Graphics g(image);
    g.fillAll(ui::windowColour);
    return image;
}

} // namespace corvane::manual
