/*
 * Builds and lays out the plug-in window. The constructor creates the title, the oscilloscope, six
 * panels, four shape previews, one control per row of controlTable, sixteen step sliders and the
 * preset chooser, and binds each control to its parameter through the EditorModel's parameter
 * state. resized picks a uniform scale so that a logical canvas of at least 1150 x 1100 fits the
 * window, gives that scale to every child as a transform, and places the children in canvas units.
 * layoutPanel then fills each panel from the top down. paint and paintOverChildren draw the
 * separator, the credit line and the step numbers under the same scale.
 */
#include "PluginEditor.h"

#include "CorvaneIdentity.h"

#include "Palette.h"

#include <cmath>

using namespace corvane;
using namespace corvane::ui;
using P = corvane::Param;

namespace
{
// Panel ids map to the index used for panels[] and stored in each entry's panel field, which is
// how layoutPanel matches entries to the panel it is laying out.
constexpr int panelIndex(PanelId panel) noexcept { return static_cast<int>(panel); }
} // namespace

// setSize comes last, so the final layout sees every child. layoutPanel still skips null previews
// and sliders for any layout pass that runs before they exist.
CorvaneAudioProcessorEditor::CorvaneAudioProcessorEditor(EditorModel& source)
    : juce::AudioProcessorEditor(source.getProcessor()), model(source), scope(source)
{
    // The look-and-feel member is declared before every child, so it is built first. The
    // destructor detaches it again before the children go.
    setLookAndFeel(&lookAndFeel);
    setResizable(true, false);
    // The minimum of 1000 x 760 is below the 1150 x 1100 canvas, so small windows are handled by
    // scaling the content down rather than by refusing to shrink.
    setResizeLimits(1000, 760, 2000, 1600);

    titleLabel.setText("CORVANE", juce::dontSendNotification);
    titleLabel.setFont(juce::FontOptions(29.0f, juce::Font::bold));
    titleLabel.setColour(juce::Label::textColourId, inkColour);
    addAndMakeVisible(titleLabel);
    addAndMakeVisible(scope);
    for (auto& panel : panels)
        addAndMakeVisible(panel);

    // Each preview watches one source's shape and level parameters. The noise preview passes
    // noiseType in the shape slot.
    shapePreviews[0] = std::make_unique<WavePreview>(model, P::osc1Wave, P::osc1Level, "OSC 1 / SHAPE");
    shapePreviews[1] = std::make_unique<WavePreview>(model, P::osc2Wave, P::osc2Level, "OSC 2 / SHAPE");
    shapePreviews[2] = std::make_unique<WavePreview>(model, P::subWave, P::subLevel, "SUB / SHAPE");
    shapePreviews[3] = std::make_unique<WavePreview>(model, P::noiseType, P::noiseLevel, "NOISE / SHAPE");
    for (auto& preview : shapePreviews)
        addAndMakeVisible(*preview);

    // Controls are appended in controlTable order, and layoutPanel keeps that order within each
    // panel, so reordering rows moves controls on screen.
    for (const auto& row : controlTable)
        addControl(row);
    addStepSliders();
    addPresetChooser();

    setSize(1400, 1000);
}

CorvaneAudioProcessorEditor::~CorvaneAudioProcessorEditor()
{
    // Detach the look-and-feel before any component that uses it goes.
    setLookAndFeel(nullptr);
}

// Dispatches on the row kind. Each adder records the row's panel index, which layoutPanel uses to
// find the control.
void CorvaneAudioProcessorEditor::addControl(const ControlRow& row)
{
    switch (row.kind)
    {
        case ControlKind::knob: addKnob(row); break;
        case ControlKind::combo: addCombo(row); break;
        case ControlKind::toggle: addToggle(row); break;
    }
}

void CorvaneAudioProcessorEditor::addKnob(const ControlRow& row)
{
    KnobEntry entry;
    // The Knob receives the parameter state and id directly, so unlike combos and toggles its
    // entry stores no attachment.
    entry.knob = std::make_unique<Knob>(model.getParameterState(), idOf(row.parameter), row.caption);
    entry.panel = panelIndex(row.panel);
    addAndMakeVisible(*entry.knob);
    knobs.push_back(std::move(entry));
}

void CorvaneAudioProcessorEditor::addCombo(const ControlRow& row)
{
    const auto& spec = specOf(row.parameter);
    ComboEntry entry;
    entry.box = std::make_unique<ParameterComboBox>(row.parameter);
    entry.caption = std::make_unique<juce::Label>();
    entry.caption->setText(row.caption, juce::dontSendNotification);
    entry.caption->setColour(juce::Label::textColourId, inkColour);
    entry.caption->setFont(juce::FontOptions(11.0f));
    // Item ids start at 1 because a ComboBox reserves id 0 for "nothing selected", so item id i+1
    // is choice i. When a row has short texts, they replace the spec's choices and need at least
    // choiceCount entries.
    for (int i = 0; i < choiceCount(spec); ++i)
        entry.box->addItem(row.shortTexts != nullptr ? row.shortTexts[i] : spec.choices[static_cast<size_t>(i)], i + 1);
    addAndMakeVisible(*entry.box);
    addAndMakeVisible(*entry.caption);
    // Created after the items are added, so the box can show the current choice. Inside ComboEntry
    // the attachment is declared after the box and is therefore destroyed before it.
    entry.attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment>(model.getParameterState(),
                                                                                                idOf(row.parameter), *entry.box);
    entry.panel = panelIndex(row.panel);
    combos.push_back(std::move(entry));
}

void CorvaneAudioProcessorEditor::addToggle(const ControlRow& row)
{
    ToggleEntry entry;
    entry.button = std::make_unique<ParameterToggle>(row.parameter, row.caption);
    addAndMakeVisible(*entry.button);
    entry.attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment>(model.getParameterState(),
                                                                                              idOf(row.parameter), *entry.button);
    entry.panel = panelIndex(row.panel);
    toggles.push_back(std::move(entry));
}

void CorvaneAudioProcessorEditor::addStepSliders()
{
    for (size_t k = 0; k < stepSliders.size(); ++k)
    {
        // Slider k is bound to step parameter stepParam(k). Its attachment sits at the same index
        // k in stepAttachments.
        auto slider = std::make_unique<ParameterSlider>(stepParam(static_cast<int>(k)));
        slider->setSliderStyle(juce::Slider::LinearVertical);
        // There is no text box: the number under each slider is drawn by paintOverChildren
        // instead.
        slider->setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        slider->setColour(juce::Slider::trackColourId, accentColour);
        addAndMakeVisible(*slider);
        // The attachment refers to the slider object itself, which stays put when the unique_ptr
        // moves into the array. stepAttachments is declared after stepSliders, so the attachments
        // are destroyed first.
        stepAttachments[k] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(
            model.getParameterState(), idOf(stepParam(static_cast<int>(k))), *slider);
        stepSliders[k] = std::move(slider);
    }
}

void CorvaneAudioProcessorEditor::addPresetChooser()
{
    addAndMakeVisible(presetBox);
    addAndMakeVisible(prevPresetButton);
    addAndMakeVisible(nextPresetButton);
    presetBox.setTextWhenNothingSelected("Choose preset");
    // Grouped under their categories; the item IDs stay 1..63 in stored order.
    const auto labels = model.getFactoryPresetNames();
    // A heading is added whenever a label's category differs from the one before it. For example,
    // labels "A / x", "A / y", "B / z" give headings A and B. A category that comes back after
    // another would get a second heading, and a label without " / " uses its whole text as its
    // category.
    juce::String category;
    for (int i = 0; i < labels.size(); ++i)
    {
        const auto labelCategory = labels[i].upToFirstOccurrenceOf(" / ", false, false);
        if (labelCategory != category)
        {
            category = labelCategory;
            presetBox.addSectionHeading(category);
        }
        // The id is the label's index plus one, so ids follow the stored order even with headings
        // between items.
        presetBox.addItem(labels[i], i + 1);
    }
    presetBox.setTitle("Preset");
    presetBox.setDescription("Factory presets, by category");
    presetBox.setTooltip("Preset: loads a factory preset");

    // Runs for user picks and for the arrow buttons' asynchronous changes. Id 0 means nothing is
    // selected, so clearing the box loads nothing. The preset is applied by its label text, not by
    // its id.
    presetBox.onChange = [this]
    {
        if (presetBox.getSelectedId() > 0)
            model.applyFactoryPreset(presetBox.getText());
    };
    prevPresetButton.onClick = [this]
    { presetBox.setSelectedId(std::max(1, presetBox.getSelectedId() - 1), juce::sendNotificationAsync); };
    nextPresetButton.onClick = [this]
    { presetBox.setSelectedId(std::min(presetBox.getNumItems(), presetBox.getSelectedId() + 1), juce::sendNotificationAsync); };
}

// Converts the window size back to canvas units by dividing by uiScale, with a floor of 1150 x
// 1100. For example, a 1000 x 760 window gives a scale of about 0.691, a canvas of 1447 x 1100,
// and panels widened to fill the spare width.
juce::Point<int> CorvaneAudioProcessorEditor::logicalCanvas() const noexcept
{
    const int canvasWidth = std::max(1150, juce::roundToInt(static_cast<float>(getWidth()) / uiScale));
    const int canvasHeight = std::max(1100, juce::roundToInt(static_cast<float>(getHeight()) / uiScale));
    return { canvasWidth, canvasHeight };
}

void CorvaneAudioProcessorEditor::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // A zero-size window would make the scale zero and the canvas a division by zero, so layout
    // waits for a real size.
    if (w <= 0 || h <= 0)
        return;

    // The scale only shrinks, never enlarges. A 2000 x 1600 window keeps 1.0, while 1150 x 880
    // gives min(1, 1.0, 0.8) = 0.8, so everything draws at 80 percent.
    uiScale = std::min({ 1.0f, static_cast<float>(w) / 1150.0f, static_cast<float>(h) / 1100.0f });
    const auto transform = juce::AffineTransform::scale(uiScale);
    // Children are placed in canvas units below, and this transform maps them to window pixels.
    // Each current child gets the same transform.
    for (auto* child : getChildren())
        child->setTransform(transform);

    // uiScale must already be set here, because the canvas size is derived from it.
    const auto canvas = logicalCanvas();
    const int canvasWidth = canvas.x;
    const int canvasHeight = canvas.y;
    titleLabel.setBounds(22, 10, 250, 48);
    // The preset row is anchored to the canvas's right edge: the left arrow at -360, the box from
    // -322 to -44, the right arrow from -40 to -10.
    prevPresetButton.setBounds(canvasWidth - 360, 14, 32, 32);
    presetBox.setBounds(canvasWidth - 322, 14, 278, 32);
    nextPresetButton.setBounds(canvasWidth - 40, 14, 30, 32);
    scope.setBounds(14, 74, canvasWidth - 28, 176);

    // There are three columns with 8-unit gaps and 14-unit side margins, hence width minus 44. Two
    // rows start at 264, and with their gap they end 32 above the foot, where the credit line
    // sits.
    const int pw = (canvasWidth - 44) / 3;
    const int ph = (canvasHeight - 304) / 2;
    for (int i = 0; i < 6; ++i)
    {
        // Panel i goes to column i % 3 and row i / 3, so panel 4 is the middle column of the
        // second row.
        const juce::Rectangle<int> bounds(14 + (i % 3) * (pw + 8), 264 + (i / 3) * (ph + 8), pw, ph);
        panels[i].setBounds(bounds);
        layoutPanel(i, bounds);
    }
}

// Carves the panel from the top down: a 28-unit title strip, a 74-unit preview row in the
// oscillator panel, a 26-unit toggle row if any toggles exist, then two combos per 27-unit row.
// The arp panel's step sliders take the bottom, and the knob grid gets whatever is left. Each part
// is removed from area, so later parts fit into what earlier ones left.
void CorvaneAudioProcessorEditor::layoutPanel(int panel, juce::Rectangle<int> bounds)
{
    auto area = bounds.reduced(10);
    // Keeps the width and height non-negative for very small panels, so the removeFrom calls below
    // work on an empty area.
    area.setSize(std::max(0, area.getWidth()), std::max(0, area.getHeight()));
    area.removeFromTop(std::min(28, area.getHeight()));

    if (panel == panelIndex(PanelId::osc))
    {
        const auto row = area.removeFromTop(74);
        // The four previews take equal quarters of the row, each 68 high inside the 74-unit row.
        const int q = area.getWidth() / 4;
        for (int k = 0; k < 4; ++k)
            if (auto* preview = shapePreviews[static_cast<size_t>(k)].get()) // not there yet while the constructor runs
                preview->setBounds(area.getX() + k * q, row.getY(), q, 68);
    }

    int toggleCount = 0;
    for (const auto& entry : toggles)
        toggleCount += entry.panel == panel ? 1 : 0;
    if (toggleCount > 0)
    {
        auto row = area.removeFromTop(26);
        int left = toggleCount;
        for (const auto& entry : toggles)
        {
            if (entry.panel != panel)
                continue;
            // Splits what is left of the row among the toggles still to place, so rounding
            // leftovers go to the later ones. Three toggles in 100 units get 33, 33 and 34.
            const int pieceWidth = std::min(row.getWidth(), std::max(1, row.getWidth() / left));
            entry.button->setBounds(row.removeFromLeft(pieceWidth));
            --left;
        }
    }

    int comboCount = 0;
    for (const auto& entry : combos)
        comboCount += entry.panel == panel ? 1 : 0;
    // Rounds up to whole rows: three combos take two rows, and the last cell stays empty.
    const int comboRows = (comboCount + 1) / 2;
    const auto comboArea = area.removeFromTop(comboRows * 27);
    int c = 0;
    for (const auto& entry : combos)
    {
        if (entry.panel != panel)
            continue;
        const int rowTop = comboArea.getY() + (c / 2) * 27;
        const int half = comboArea.getWidth() / 2;
        const int cellX = (c % 2 == 0) ? comboArea.getX() : comboArea.getX() + half;
        // Even positions take the left half and odd ones the right, which gets any odd leftover
        // unit. A width of 301 splits into 150 and 151.
        const int cellWidth = (c % 2 == 0) ? half : comboArea.getWidth() - half;
        // The caption is at most 72 wide. The box fills the rest of the cell after a 2-unit gap,
        // minus 2 units at the right, and never goes below zero.
        const int captionWidth = std::min(72, cellWidth);
        entry.caption->setBounds(cellX, rowTop, captionWidth, 27);
        entry.box->setBounds(cellX + captionWidth + 2, rowTop + 1, std::max(0, cellWidth - captionWidth - 4), 25);
        ++c;
    }

    if (panel == panelIndex(PanelId::arp))
    {
        // The step sliders take the bottom 90 units, or the whole remainder if it is smaller. A
        // 16-unit strip is left under each slider for its number. This runs before the knob grid,
        // so the arp panel's knobs share only the space above.
        const auto steps = area.removeFromBottom(std::min(90, area.getHeight()));
        // The width is split into sixteen equal columns, and any remainder stays unused at the
        // right.
        const int sw = steps.getWidth() / 16;
        for (int k = 0; k < 16; ++k)
            if (auto* slider = stepSliders[static_cast<size_t>(k)].get())
                slider->setBounds(steps.getX() + k * sw, steps.getY(), sw, std::max(0, steps.getHeight() - 16));
    }

    int knobCount = 0;
    for (const auto& entry : knobs)
        knobCount += entry.panel == panel ? 1 : 0;
    // Returning here also avoids dividing by zero rows below.
    if (knobCount == 0)
        return;
    // The modulation panel uses five columns. Other panels use three columns when they hold more
    // than four knobs, and two otherwise. For example, seven knobs give three columns and (7 + 2)
    // / 3 = 3 rows.
    const int columns = panel == panelIndex(PanelId::mod) ? 5 : (knobCount > 4 ? 3 : 2);
    const int rows = (knobCount + columns - 1) / columns;
    const int cellWidth = area.getWidth() / columns;
    const int cellHeight = area.getHeight() / rows;
    int j = 0;
    for (const auto& entry : knobs)
    {
        if (entry.panel != panel)
            continue;
        entry.knob->setBounds(area.getX() + (j % columns) * cellWidth, area.getY() + (j / columns) * cellHeight, cellWidth,
                              cellHeight);
        ++j;
    }
}

juce::String CorvaneAudioProcessorEditor::creditText()
{
    // Joins the vendor, website and email macros, and upper-cases only the vendor name.
    return "CREATED BY " + juce::String(CORVANE_VENDOR).toUpperCase() + " / " + CORVANE_WEBSITE + " / " + CORVANE_EMAIL;
}

void CorvaneAudioProcessorEditor::paint(juce::Graphics& g)
{
    // A new frame of the scope repaints only its screen, which covers all of it:
    // nothing of the window's own would show there.
    if (scope.getBoundsInParent().reduced(5).contains(g.getClipBounds()))
        return;
    // After the background fill, the canvas scale is added so the separator and the credit line
    // use the same canvas units as resized. The separator at 62 sits between the title row and the
    // scope at 74.
    g.fillAll(windowColour);
    g.addTransform(juce::AffineTransform::scale(uiScale));
    const auto canvas = logicalCanvas();
    g.setColour(outlineColour);
    g.drawLine(20.0f, 62.0f, static_cast<float>(canvas.x - 20), 62.0f, 1.0f);
    g.setColour(inkColour);
    g.setFont(juce::FontOptions(10.0f));
    // Drawn inside the canvas rectangle from creditLine, 24 units above the foot.
    g.drawText(creditText(), creditLine(), juce::Justification::centredRight, true);
}

juce::Rectangle<int> CorvaneAudioProcessorEditor::creditLine() const
{
    const auto canvas = logicalCanvas();
    return { 20, canvas.y - 24, canvas.x - 40, 18 };
}

juce::Rectangle<int> CorvaneAudioProcessorEditor::creditArea() const
{
    // Maps the canvas rectangle to window pixels with the same scale the children use, rounding
    // outward so the whole line is covered.
    return creditLine().toFloat().transformedBy(juce::AffineTransform::scale(uiScale)).getSmallestIntegerContainer();
}

void CorvaneAudioProcessorEditor::paintOverChildren(juce::Graphics& g)
{
    // Runs after the children are drawn, so each step number lands in the 16-unit strip that
    // layoutPanel left under its slider. Null sliders are skipped, as in layout.
    g.addTransform(juce::AffineTransform::scale(uiScale));
    g.setColour(inkColour);
    g.setFont(juce::FontOptions(10.0f));
    for (size_t k = 0; k < stepSliders.size(); ++k)
    {
        if (stepSliders[k] == nullptr)
            continue;
        const auto& s = *stepSliders[k];
        // k + 1 labels the steps 1 to 16, matching the step parameters' help text.
        g.drawText(juce::String(k + 1), juce::Rectangle<int>(s.getX(), s.getBottom(), s.getWidth(), 15),
                   juce::Justification::centred, true);
    }
}
