#include "PluginEditor.h"

#include "Palette.h"
#include "plugin/PluginProcessor.h"

#include <cmath>

using namespace corvane;
using namespace corvane::ui;
using P = corvane::Param;

#ifndef JucePlugin_ManufacturerWebsite
# define JucePlugin_ManufacturerWebsite ""
#endif
#ifndef JucePlugin_ManufacturerEmail
# define JucePlugin_ManufacturerEmail ""
#endif

namespace
{
enum
{
    oscPanel = 0,
    filterPanel,
    modPanel,
    arpPanel,
    fxPanel,
    macroPanel
};
} // namespace

CorvaneAudioProcessorEditor::CorvaneAudioProcessorEditor(CorvaneAudioProcessor& owner)
    : juce::AudioProcessorEditor(owner), audioProcessor(owner), scope(owner)
{
    lookAndFeel.setColour(juce::ComboBox::backgroundColourId, panelColour);
    lookAndFeel.setColour(juce::ComboBox::textColourId, inkColour);
    lookAndFeel.setColour(juce::ComboBox::outlineColourId, outlineColour);
    lookAndFeel.setColour(juce::ComboBox::arrowColourId, accentColour);
    lookAndFeel.setColour(juce::PopupMenu::backgroundColourId, panelColour);
    lookAndFeel.setColour(juce::PopupMenu::textColourId, inkColour);
    lookAndFeel.setColour(juce::PopupMenu::highlightedBackgroundColourId, accentColour);
    lookAndFeel.setColour(juce::TextButton::buttonColourId, panelColour);
    lookAndFeel.setColour(juce::TextButton::textColourOffId, inkColour);
    lookAndFeel.setColour(juce::ToggleButton::textColourId, inkColour);
    lookAndFeel.setColour(juce::ToggleButton::tickColourId, accentColour);
    lookAndFeel.setColour(juce::ToggleButton::tickDisabledColourId, outlineColour);
    lookAndFeel.setColour(juce::Slider::textBoxTextColourId, inkColour);
    lookAndFeel.setColour(juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    lookAndFeel.setColour(juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    lookAndFeel.setColour(juce::Slider::thumbColourId, accentColour);
    lookAndFeel.setColour(juce::Slider::trackColourId, accentColour);

    setLookAndFeel(&lookAndFeel);
    setResizable(true, false);
    setResizeLimits(1000, 760, 2000, 1600);

    titleLabel.setText("CORVANE", juce::dontSendNotification);
    titleLabel.setFont(juce::FontOptions(29.0f, juce::Font::bold));
    titleLabel.setColour(juce::Label::textColourId, inkColour);
    addAndMakeVisible(titleLabel);
    addAndMakeVisible(scope);
    for (auto& panel : panels)
        addAndMakeVisible(panel);

    shapePreviews[0] = std::make_unique<WavePreview>(owner, P::osc1Wave, P::osc1Level, "OSC 1 / SHAPE");
    shapePreviews[1] = std::make_unique<WavePreview>(owner, P::osc2Wave, P::osc2Level, "OSC 2 / SHAPE");
    shapePreviews[2] = std::make_unique<WavePreview>(owner, P::subWave, P::subLevel, "SUB / SHAPE");
    shapePreviews[3] = std::make_unique<WavePreview>(owner, P::noiseType, P::noiseLevel, "NOISE / SHAPE");
    for (auto& preview : shapePreviews)
        addAndMakeVisible(*preview);

    const std::pair<P, const char*> oscKnobs[] = {
        { P::osc1Level, "OSC 1" },  { P::osc2Level, "OSC 2" }, { P::subLevel, "SUB" },
        { P::noiseLevel, "NOISE" }, { P::unison, "UNISON" },   { P::detune, "DETUNE" }
    };
    for (const auto& [parameter, caption] : oscKnobs)
        addKnob(parameter, caption, oscPanel);
    addKnob(P::cutoff, "CUTOFF", filterPanel);
    addKnob(P::resonance, "RESONANCE", filterPanel);
    addKnob(P::drive, "DRIVE", filterPanel);
    addKnob(P::filterEnvAmount, "ENV AMT", filterPanel);
    const std::pair<P, const char*> modKnobs[] = { { P::ampA, "ATTACK" },         { P::ampD, "DECAY" },
                                                   { P::ampS, "SUSTAIN" },        { P::ampR, "RELEASE" },
                                                   { P::lfo1Depth, "PITCH LFO" }, { P::lfo2Depth, "FILTER LFO" } };
    for (const auto& [parameter, caption] : modKnobs)
        addKnob(parameter, caption, modPanel);
    addKnob(P::arpRate, "ARP RATE", arpPanel);
    const std::pair<P, const char*> fxKnobs[] = { { P::delayFeedback, "FEEDBACK" }, { P::chorusMix, "CHORUS" },
                                                  { P::phaserMix, "PHASER" },       { P::delayMix, "DELAY" },
                                                  { P::reverbMix, "REVERB" },       { P::reverbPreDelay, "PRE-DELAY" } };
    for (const auto& [parameter, caption] : fxKnobs)
        addKnob(parameter, caption, fxPanel);
    const std::pair<P, const char*> macroKnobs[] = {
        { P::warmth, "WARMTH" }, { P::drift, "DRIFT" }, { P::space, "SPACE" },
        { P::grit, "GRIT" },     { P::width, "WIDTH" }, { P::outputGain, "OUTPUT" }
    };
    for (const auto& [parameter, caption] : macroKnobs)
        addKnob(parameter, caption, macroPanel);

    // The combo boxes show the parameters' own choice texts, except the filter
    // type, whose second item is shortened to fit its box.
    addCombo(P::osc1Wave, "OSC 1 WAVE", oscPanel);
    addCombo(P::osc2Wave, "OSC 2 WAVE", oscPanel);
    addCombo(P::subWave, "SUB WAVE", oscPanel);
    addCombo(P::noiseType, "NOISE", oscPanel);
    addCombo(P::filterType, "FILTER", filterPanel, { "Ladder 24", "SVF 12" });
    addCombo(P::svMode, "SVF MODE", filterPanel);
    addCombo(P::voiceMode, "VOICE MODE", macroPanel);
    addCombo(P::arpMode, "ARP MODE", arpPanel);
    addCombo(P::delayDivision, "DELAY TIME", fxPanel);

    addToggle(P::lfo1Sync, "PITCH SYNC", modPanel);
    addToggle(P::lfo2Sync, "FILTER SYNC", modPanel);
    addToggle(P::arpOn, "ARP", arpPanel);
    addToggle(P::gateOn, "GATE", arpPanel);
    addToggle(P::arpLatch, "LATCH", arpPanel);
    addToggle(P::vintage, "VINTAGE", macroPanel);
    addToggle(P::bypass, "FX BYPASS", fxPanel);

    for (int row = 0; row < 4; ++row)
    {
        addCombo(modSourceParam(row), "SOURCE", modPanel);
        addCombo(modDestParam(row), "TARGET", modPanel);
        addKnob(modAmountParam(row), "AMT " + juce::String(row + 1), modPanel);
    }

    for (size_t k = 0; k < 16; ++k)
    {
        auto slider = std::make_unique<ParameterSlider>(stepParam(static_cast<int>(k)));
        slider->setSliderStyle(juce::Slider::LinearVertical);
        slider->setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        slider->setColour(juce::Slider::trackColourId, accentColour);
        addAndMakeVisible(*slider);
        stepAttachments[k] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(
            owner.getParameterState(), idOf(stepParam(static_cast<int>(k))), *slider);
        stepSliders[k] = std::move(slider);
    }

    addAndMakeVisible(presetBox);
    addAndMakeVisible(prevPresetButton);
    addAndMakeVisible(nextPresetButton);
    presetBox.setTextWhenNothingSelected("Choose preset");
    // Grouped under their categories; the item IDs stay 1..63 in stored order.
    const auto labels = owner.getFactoryPresetNames();
    juce::String category;
    for (int i = 0; i < labels.size(); ++i)
    {
        const auto labelCategory = labels[i].upToFirstOccurrenceOf(" / ", false, false);
        if (labelCategory != category)
        {
            category = labelCategory;
            presetBox.addSectionHeading(category);
        }
        presetBox.addItem(labels[i], i + 1);
    }
    presetBox.setTitle("Preset");
    presetBox.setDescription("Factory presets, by category");
    presetBox.setTooltip("Preset: loads a factory preset");

    presetBox.onChange = [this]
    {
        if (presetBox.getSelectedId() > 0)
            audioProcessor.applyFactoryPreset(presetBox.getText());
    };
    prevPresetButton.onClick = [this]
    { presetBox.setSelectedId(std::max(1, presetBox.getSelectedId() - 1), juce::sendNotificationAsync); };
    nextPresetButton.onClick = [this]
    { presetBox.setSelectedId(std::min(presetBox.getNumItems(), presetBox.getSelectedId() + 1), juce::sendNotificationAsync); };

    setSize(1400, 1000);
}

CorvaneAudioProcessorEditor::~CorvaneAudioProcessorEditor()
{
    // Detach the look-and-feel before any component that uses it goes.
    setLookAndFeel(nullptr);
}

void CorvaneAudioProcessorEditor::addKnob(Param parameter, const juce::String& caption, int panel)
{
    KnobEntry entry;
    entry.knob = std::make_unique<Knob>(audioProcessor.getParameterState(), idOf(parameter), caption);
    entry.panel = panel;
    addAndMakeVisible(*entry.knob);
    knobs.push_back(std::move(entry));
}

void CorvaneAudioProcessorEditor::addCombo(Param parameter, const juce::String& caption, int panel, juce::StringArray items)
{
    if (items.isEmpty())
        items = choiceTexts(specOf(parameter));
    ComboEntry entry;
    entry.box = std::make_unique<ParameterComboBox>(parameter);
    entry.caption = std::make_unique<juce::Label>();
    entry.caption->setText(caption, juce::dontSendNotification);
    entry.caption->setColour(juce::Label::textColourId, inkColour);
    entry.caption->setFont(juce::FontOptions(11.0f));
    for (int i = 0; i < items.size(); ++i)
        entry.box->addItem(items[i], i + 1);
    addAndMakeVisible(*entry.box);
    addAndMakeVisible(*entry.caption);
    entry.attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment>(
        audioProcessor.getParameterState(), idOf(parameter), *entry.box);
    entry.panel = panel;
    combos.push_back(std::move(entry));
}

void CorvaneAudioProcessorEditor::addToggle(Param parameter, const juce::String& caption, int panel)
{
    ToggleEntry entry;
    entry.button = std::make_unique<ParameterToggle>(parameter, caption);
    addAndMakeVisible(*entry.button);
    entry.attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment>(audioProcessor.getParameterState(),
                                                                                              idOf(parameter), *entry.button);
    entry.panel = panel;
    toggles.push_back(std::move(entry));
}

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
    if (w <= 0 || h <= 0)
        return;

    uiScale = std::min({ 1.0f, static_cast<float>(w) / 1150.0f, static_cast<float>(h) / 1100.0f });
    const auto transform = juce::AffineTransform::scale(uiScale);
    for (auto* child : getChildren())
        child->setTransform(transform);

    const auto canvas = logicalCanvas();
    const int canvasWidth = canvas.x;
    const int canvasHeight = canvas.y;
    titleLabel.setBounds(22, 10, 250, 48);
    prevPresetButton.setBounds(canvasWidth - 360, 14, 32, 32);
    presetBox.setBounds(canvasWidth - 322, 14, 278, 32);
    nextPresetButton.setBounds(canvasWidth - 40, 14, 30, 32);
    scope.setBounds(14, 74, canvasWidth - 28, 176);

    const int pw = (canvasWidth - 44) / 3;
    const int ph = (canvasHeight - 304) / 2;
    for (int i = 0; i < 6; ++i)
    {
        const juce::Rectangle<int> bounds(14 + (i % 3) * (pw + 8), 264 + (i / 3) * (ph + 8), pw, ph);
        panels[i].setBounds(bounds);
        layoutPanel(i, bounds);
    }
}

void CorvaneAudioProcessorEditor::layoutPanel(int panel, juce::Rectangle<int> bounds)
{
    auto area = bounds.reduced(10);
    area.setSize(std::max(0, area.getWidth()), std::max(0, area.getHeight()));
    area.removeFromTop(std::min(28, area.getHeight()));

    if (panel == oscPanel)
    {
        const auto row = area.removeFromTop(74);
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
            const int pieceWidth = std::min(row.getWidth(), std::max(1, row.getWidth() / left));
            entry.button->setBounds(row.removeFromLeft(pieceWidth));
            --left;
        }
    }

    int comboCount = 0;
    for (const auto& entry : combos)
        comboCount += entry.panel == panel ? 1 : 0;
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
        const int cellWidth = (c % 2 == 0) ? half : comboArea.getWidth() - half;
        const int captionWidth = std::min(72, cellWidth);
        entry.caption->setBounds(cellX, rowTop, captionWidth, 27);
        entry.box->setBounds(cellX + captionWidth + 2, rowTop + 1, std::max(0, cellWidth - captionWidth - 4), 25);
        ++c;
    }

    if (panel == arpPanel)
    {
        const auto steps = area.removeFromBottom(std::min(90, area.getHeight()));
        const int sw = steps.getWidth() / 16;
        for (int k = 0; k < 16; ++k)
            if (auto* slider = stepSliders[static_cast<size_t>(k)].get())
                slider->setBounds(steps.getX() + k * sw, steps.getY(), sw, std::max(0, steps.getHeight() - 16));
    }

    int knobCount = 0;
    for (const auto& entry : knobs)
        knobCount += entry.panel == panel ? 1 : 0;
    if (knobCount == 0)
        return;
    const int columns = panel == modPanel ? 5 : (knobCount > 4 ? 3 : 2);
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
    return juce::String("CREATED BY OLVENNA") + " / " + JucePlugin_ManufacturerWebsite + " / " + JucePlugin_ManufacturerEmail;
}

void CorvaneAudioProcessorEditor::paint(juce::Graphics& g)
{
    // A new frame of the scope repaints only its screen, which covers all of it:
    // nothing of the window's own would show there.
    if (scope.getBoundsInParent().reduced(5).contains(g.getClipBounds()))
        return;
    g.fillAll(windowColour);
    g.addTransform(juce::AffineTransform::scale(uiScale));
    const auto canvas = logicalCanvas();
    g.setColour(outlineColour);
    g.drawLine(20.0f, 62.0f, static_cast<float>(canvas.x - 20), 62.0f, 1.0f);
    g.setColour(inkColour);
    g.setFont(juce::FontOptions(10.0f));
    g.drawText(creditText(), juce::Rectangle<int>(20, canvas.y - 24, canvas.x - 40, 18), juce::Justification::centredRight, true);
}

void CorvaneAudioProcessorEditor::paintOverChildren(juce::Graphics& g)
{
    g.addTransform(juce::AffineTransform::scale(uiScale));
    g.setColour(inkColour);
    g.setFont(juce::FontOptions(10.0f));
    for (size_t k = 0; k < stepSliders.size(); ++k)
    {
        if (stepSliders[k] == nullptr)
            continue;
        const auto& s = *stepSliders[k];
        g.drawText(juce::String(k + 1), juce::Rectangle<int>(s.getX(), s.getBottom(), s.getWidth(), 15),
                   juce::Justification::centred, true);
    }
}
