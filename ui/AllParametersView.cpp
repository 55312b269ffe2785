/*
 * Builds a scrollable window that lists every plug-in parameter under its panel's heading, each
 * row holding the name, a control bound to the parameter and the range as text. The view's
 * constructor makes headings and rows panel by panel, so rows are stored in panel order. resized
 * walks that list with a single index, and idealHeight counts the same headings and rows. The
 * window wraps the view in a viewport and only hides itself when closed.
 */
#include "AllParametersView.h"

#include "EditorControls.h"
#include "Palette.h"
#include "ParameterControls.h"

#include "model/ValueText.h"

namespace corvane::ui
{

namespace
{
// Both idealHeight and resized use these sizes, so changing one moves the layout and changes the
// height together.
constexpr int rowHeight = 26, headingHeight = 30, margin = 10, nameWidth = 170, rangeWidth = 190;

/** A parameter's range as a musician reads it ("20.0 Hz .. 20.0 kHz"). */
juce::String rangeText(const ParamSpec& spec)
{
    // maxValue of a choice is its last item index, so a maxValue of 3 reads "4 choices".
    if (spec.kind == ParamKind::Choice)
        return juce::String(static_cast<int>(spec.maxValue) + 1) + " choices";
    return valueText(spec, spec.minValue) + " .. " + valueText(spec, spec.maxValue);
}
} // namespace

/** One parameter: its name, its control and its range. */
struct AllParametersView::Row
{
    // The parameter's kind picks the control. Its attachment keeps the control and the parameter
    // in step in both directions.
    Row(juce::AudioProcessorValueTreeState& state, Param parameter) : param(parameter)
    {
        const auto& spec = specOf(parameter);
        name.setText(spec.name, juce::dontSendNotification);
        range.setText(rangeText(spec), juce::dontSendNotification);
        range.setJustificationType(juce::Justification::centredRight);
        for (auto* label : { &name, &range })
            label->setColour(juce::Label::textColourId, inkColour);
        // This assumes the state holds a parameter with the spec's ID.
        auto& bound = *state.getParameter(spec.id);
        if (spec.kind == ParamKind::Bool)
        {
            auto toggle = std::make_unique<ParameterToggle>(parameter, "On");
            buttonAttachment = std::make_unique<juce::ButtonParameterAttachment>(bound, *toggle);
            control = std::move(toggle);
        }
        else if (spec.kind == ParamKind::Choice)
        {
            auto box = std::make_unique<ParameterComboBox>(parameter);
            // Item IDs start at 1 because a juce::ComboBox treats ID 0 as no selection.
            for (int i = 0; i <= static_cast<int>(spec.maxValue); ++i)
                box->addItem(valueText(spec, static_cast<float>(i)), i + 1);
            comboAttachment = std::make_unique<juce::ComboBoxParameterAttachment>(bound, *box);
            control = std::move(box);
        }
        else
        {
            auto slider = std::make_unique<ParameterSlider>(parameter);
            slider->setSliderStyle(juce::Slider::LinearHorizontal);
            slider->setTextBoxStyle(juce::Slider::TextBoxRight, false, 90, rowHeight - 6);
            slider->setColour(juce::Slider::textBoxTextColourId, inkColour);
            slider->setColour(juce::Slider::textBoxBackgroundColourId, panelColour);
            slider->setColour(juce::Slider::textBoxOutlineColourId, outlineColour);
            slider->setColour(juce::Slider::backgroundColourId, outlineColour);
            sliderAttachment = std::make_unique<juce::SliderParameterAttachment>(bound, *slider);
            // The value in units, as the main window and hosts show it; typed
            // values read the same way.
            slider->textFromValueFunction = [&spec](double value) { return valueText(spec, static_cast<float>(value)); };
            // Text that cannot be read as a value leaves the slider at its current value.
            slider->valueFromTextFunction = [&spec, s = slider.get()](const juce::String& text)
            { return static_cast<double>(valueFromText(spec, text).value_or(static_cast<float>(s->getValue()))); };
            // The text functions are set after the attachment, so the text box is refreshed here
            // to show units at once.
            slider->updateText();
            control = std::move(slider);
        }
    }

    // resized reads this to tell which panel a row belongs to.
    Param param;
    juce::Label name, range;
    // Only one of the three attachments is set per row. They are declared after the control, so
    // they are destroyed before it.
    std::unique_ptr<juce::Component> control;
    std::unique_ptr<juce::SliderParameterAttachment> sliderAttachment;
    std::unique_ptr<juce::ComboBoxParameterAttachment> comboAttachment;
    std::unique_ptr<juce::ButtonParameterAttachment> buttonAttachment;
};

AllParametersView::AllParametersView(juce::AudioProcessorValueTreeState& parameters)
{
    setLookAndFeel(&look);
    // The outer panel loop with an inner scan of all parameters stores rows grouped by panel,
    // which is the order resized depends on.
    for (int p = 0; p < numPanels; ++p)
    {
        const auto panel = static_cast<PanelId>(p);
        auto heading = std::make_unique<juce::Label>();
        heading->setText(panelName(panel), juce::dontSendNotification);
        heading->setFont(juce::FontOptions(17.0f, juce::Font::bold));
        heading->setColour(juce::Label::textColourId, accentColour);
        addAndMakeVisible(*heading);
        headings.push_back(std::move(heading));
        for (int i = 0; i < numParameters; ++i)
        {
            const auto parameter = static_cast<Param>(i);
            if (panelOf(parameter) != panel)
                continue;
            auto row = std::make_unique<Row>(parameters, parameter);
            addAndMakeVisible(row->name);
            addAndMakeVisible(*row->control);
            addAndMakeVisible(row->range);
            rows.push_back(std::move(row));
        }
    }
    setSize(640, idealHeight());
}

AllParametersView::~AllParametersView()
{
    // Rows are destroyed while the look-and-feel is still set, before the view detaches it.
    rows.clear();
    setLookAndFeel(nullptr);
}

int AllParametersView::idealHeight() const noexcept
{
    // With 3 panels and 5 rows this gives 20 + 90 + 130 = 240 pixels.
    return 2 * margin + numPanels * headingHeight + static_cast<int>(rows.size()) * rowHeight;
}

void AllParametersView::paint(juce::Graphics& g) { g.fillAll(windowColour); }

void AllParametersView::resized()
{
    int y = margin;
    size_t next = 0;
    // The control takes whatever width is left, but never less than 120. At a width of 640 that is
    // 640 - 20 - 170 - 190 - 10 = 250.
    const int controlWidth = std::max(120, getWidth() - 2 * margin - nameWidth - rangeWidth - 10);
    for (int p = 0; p < numPanels; ++p)
    {
        headings[static_cast<size_t>(p)]->setBounds(margin, y, getWidth() - 2 * margin, headingHeight);
        y += headingHeight;
        // Rows are consumed in order. A panel with no rows still gets its heading.
        for (; next < rows.size() && panelOf(rows[next]->param) == static_cast<PanelId>(p); ++next)
        {
            auto& row = *rows[next];
            row.name.setBounds(margin, y, nameWidth, rowHeight);
            row.control->setBounds(margin + nameWidth, y + 2, controlWidth, rowHeight - 4);
            row.range.setBounds(margin + nameWidth + controlWidth + 10, y, rangeWidth, rowHeight);
            y += rowHeight;
        }
    }
}

AllParametersWindow::AllParametersWindow(juce::AudioProcessorValueTreeState& parameters)
    : juce::DocumentWindow("Corvane - All parameters", windowColour, juce::DocumentWindow::closeButton)
{
    // The viewport takes ownership of the view (true below), and the window takes ownership of the
    // viewport through setContentOwned.
    auto* viewport = new juce::Viewport();
    auto* view = new AllParametersView(parameters);
    viewport->setViewedComponent(view, true);
    viewport->setScrollBarsShown(true, false);
    // The viewport is as wide as the view plus its scroll bar, and only vertical scrolling is
    // shown.
    viewport->setSize(view->getWidth() + viewport->getScrollBarThickness(), 640);
    setContentOwned(viewport, true);
    setUsingNativeTitleBar(true);
    setResizable(true, false);
    // The window can grow no taller than slightly more than the full list.
    setResizeLimits(480, 240, 1600, view->idealHeight() + 40);
    centreWithSize(getWidth(), getHeight());
}

// The window is hidden rather than deleted, so it can be shown again.
void AllParametersWindow::closeButtonPressed() { setVisible(false); }

} // namespace corvane::ui
