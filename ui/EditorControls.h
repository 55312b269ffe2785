#pragma once

#include "model/Parameters.h"

#include <array>

namespace corvane::ui
{

/** The window's six section panels, left to right, then top to bottom. */
enum class PanelId
{
    osc,
    filter,
    mod,
    arp,
    fx,
    macros
};
constexpr int numPanels = static_cast<int>(PanelId::macros) + 1;

/** Each panel's title, as its top edge shows it. */
constexpr std::array<const char*, numPanels> panelTitles{ "OSC", "FILTER", "MOD", "ARP / GATE", "FX", "MACROS" };

constexpr const char* panelTitle(PanelId panel) noexcept { return panelTitles[static_cast<size_t>(panel)]; }

/** Each panel's name where parameters are listed by panel (a host's groups,
    the standalone's list of every parameter). */
constexpr std::array<const char*, numPanels> panelNames{
    "Oscillators", "Filter", "Modulation", "Arp / Gate", "Effects", "Macros"
};

constexpr const char* panelName(PanelId panel) noexcept { return panelNames[static_cast<size_t>(panel)]; }

/** How a control shows its parameter: a knob with its caption under it, a
    combo box with its caption to its left, or a toggle with its caption as
    its text. */
enum class ControlKind
{
    knob,
    combo,
    toggle
};

/** The groups of controls that the manual's window picture points at, one
    callout each. */
enum class ControlGroup
{
    none,
    sourceChoices,
    sourceLevels,
    filterChoices,
    filterKnobs,
    lfoSync,
    matrixRouting,
    ampEnvelope,
    matrixAmounts,
    arpAndGate,
    fxChoices,
    fxKnobs,
    macroChoices,
    macroKnobs,
    output
};

/** One control of the window, bound to one parameter. shortTexts: a combo
    box's own item texts when the parameter's are too long for its box (one
    per choice), or nullptr for the parameter's own. */
struct ControlRow
{
    PanelId panel;
    Param parameter;
    const char* caption;
    ControlKind kind;
    ControlGroup group;
    const char* const* shortTexts = nullptr;
};

/** The filter type's items, shortened to fit its box: one per item. */
constexpr std::array filterTypeShortTexts{ "Ladder 24", "SVF 12" };
static_assert(filterTypeShortTexts.size() == static_cast<size_t>(itemCount<FilterType>()), "a short text for each filter type");

/** Every control bound to a parameter, in the order the window creates them.
    Within a panel, each kind fills its rows in this order (and the keyboard
    focus follows it). The gate's 16 step sliders and the shape previews are
    placed on their own. */
constexpr ControlRow controlTable[] = {
    // clang-format off
    { PanelId::osc,    Param::osc1Level,       "OSC 1",       ControlKind::knob,   ControlGroup::sourceLevels },
    { PanelId::osc,    Param::osc2Level,       "OSC 2",       ControlKind::knob,   ControlGroup::sourceLevels },
    { PanelId::osc,    Param::subLevel,        "SUB",         ControlKind::knob,   ControlGroup::sourceLevels },
    { PanelId::osc,    Param::noiseLevel,      "NOISE",       ControlKind::knob,   ControlGroup::sourceLevels },
    { PanelId::osc,    Param::unison,          "UNISON",      ControlKind::knob,   ControlGroup::sourceLevels },
    { PanelId::osc,    Param::detune,          "DETUNE",      ControlKind::knob,   ControlGroup::sourceLevels },
    { PanelId::filter, Param::cutoff,          "CUTOFF",      ControlKind::knob,   ControlGroup::filterKnobs },
    { PanelId::filter, Param::resonance,       "RESONANCE",   ControlKind::knob,   ControlGroup::filterKnobs },
    { PanelId::filter, Param::drive,           "DRIVE",       ControlKind::knob,   ControlGroup::filterKnobs },
    { PanelId::filter, Param::filterEnvAmount, "ENV AMT",     ControlKind::knob,   ControlGroup::filterKnobs },
    { PanelId::mod,    Param::ampA,            "ATTACK",      ControlKind::knob,   ControlGroup::ampEnvelope },
    { PanelId::mod,    Param::ampD,            "DECAY",       ControlKind::knob,   ControlGroup::ampEnvelope },
    { PanelId::mod,    Param::ampS,            "SUSTAIN",     ControlKind::knob,   ControlGroup::ampEnvelope },
    { PanelId::mod,    Param::ampR,            "RELEASE",     ControlKind::knob,   ControlGroup::ampEnvelope },
    { PanelId::mod,    Param::lfo1Depth,       "PITCH LFO",   ControlKind::knob,   ControlGroup::none },
    { PanelId::mod,    Param::lfo2Depth,       "FILTER LFO",  ControlKind::knob,   ControlGroup::none },
    { PanelId::arp,    Param::arpRate,         "ARP RATE",    ControlKind::knob,   ControlGroup::arpAndGate },
    { PanelId::fx,     Param::delayFeedback,   "FEEDBACK",    ControlKind::knob,   ControlGroup::fxKnobs },
    { PanelId::fx,     Param::chorusMix,       "CHORUS",      ControlKind::knob,   ControlGroup::fxKnobs },
    { PanelId::fx,     Param::phaserMix,       "PHASER",      ControlKind::knob,   ControlGroup::fxKnobs },
    { PanelId::fx,     Param::delayMix,        "DELAY",       ControlKind::knob,   ControlGroup::fxKnobs },
    { PanelId::fx,     Param::reverbMix,       "REVERB",      ControlKind::knob,   ControlGroup::fxKnobs },
    { PanelId::fx,     Param::reverbPreDelay,  "PRE-DELAY",   ControlKind::knob,   ControlGroup::fxKnobs },
    { PanelId::macros, Param::warmth,          "WARMTH",      ControlKind::knob,   ControlGroup::macroKnobs },
    { PanelId::macros, Param::drift,           "DRIFT",       ControlKind::knob,   ControlGroup::macroKnobs },
    { PanelId::macros, Param::space,           "SPACE",       ControlKind::knob,   ControlGroup::macroKnobs },
    { PanelId::macros, Param::grit,            "GRIT",        ControlKind::knob,   ControlGroup::macroKnobs },
    { PanelId::macros, Param::width,           "WIDTH",       ControlKind::knob,   ControlGroup::macroKnobs },
    { PanelId::macros, Param::outputGain,      "OUTPUT",      ControlKind::knob,   ControlGroup::output },
    { PanelId::osc,    Param::osc1Wave,        "OSC 1 WAVE",  ControlKind::combo,  ControlGroup::sourceChoices },
    { PanelId::osc,    Param::osc2Wave,        "OSC 2 WAVE",  ControlKind::combo,  ControlGroup::sourceChoices },
    { PanelId::osc,    Param::subWave,         "SUB WAVE",    ControlKind::combo,  ControlGroup::sourceChoices },
    { PanelId::osc,    Param::noiseType,       "NOISE",       ControlKind::combo,  ControlGroup::sourceChoices },
    { PanelId::filter, Param::filterType,      "FILTER",      ControlKind::combo,  ControlGroup::filterChoices, filterTypeShortTexts.data() },
    { PanelId::filter, Param::svMode,          "SVF MODE",    ControlKind::combo,  ControlGroup::filterChoices },
    { PanelId::macros, Param::voiceMode,       "VOICE MODE",  ControlKind::combo,  ControlGroup::macroChoices },
    { PanelId::arp,    Param::arpMode,         "ARP MODE",    ControlKind::combo,  ControlGroup::arpAndGate },
    { PanelId::fx,     Param::delayDivision,   "DELAY TIME",  ControlKind::combo,  ControlGroup::fxChoices },
    { PanelId::mod,    Param::lfo1Sync,        "PITCH SYNC",  ControlKind::toggle, ControlGroup::lfoSync },
    { PanelId::mod,    Param::lfo2Sync,        "FILTER SYNC", ControlKind::toggle, ControlGroup::lfoSync },
    { PanelId::arp,    Param::arpOn,           "ARP",         ControlKind::toggle, ControlGroup::arpAndGate },
    { PanelId::arp,    Param::gateOn,          "GATE",        ControlKind::toggle, ControlGroup::arpAndGate },
    { PanelId::arp,    Param::arpLatch,        "LATCH",       ControlKind::toggle, ControlGroup::arpAndGate },
    { PanelId::macros, Param::vintage,         "VINTAGE",     ControlKind::toggle, ControlGroup::macroChoices },
    { PanelId::fx,     Param::bypass,          "FX BYPASS",   ControlKind::toggle, ControlGroup::fxChoices },
    { PanelId::mod,    Param::mod1Source,      "SOURCE",      ControlKind::combo,  ControlGroup::matrixRouting },
    { PanelId::mod,    Param::mod1Dest,        "TARGET",      ControlKind::combo,  ControlGroup::matrixRouting },
    { PanelId::mod,    Param::mod1Amount,      "AMT 1",       ControlKind::knob,   ControlGroup::matrixAmounts },
    { PanelId::mod,    Param::mod2Source,      "SOURCE",      ControlKind::combo,  ControlGroup::matrixRouting },
    { PanelId::mod,    Param::mod2Dest,        "TARGET",      ControlKind::combo,  ControlGroup::matrixRouting },
    { PanelId::mod,    Param::mod2Amount,      "AMT 2",       ControlKind::knob,   ControlGroup::matrixAmounts },
    { PanelId::mod,    Param::mod3Source,      "SOURCE",      ControlKind::combo,  ControlGroup::matrixRouting },
    { PanelId::mod,    Param::mod3Dest,        "TARGET",      ControlKind::combo,  ControlGroup::matrixRouting },
    { PanelId::mod,    Param::mod3Amount,      "AMT 3",       ControlKind::knob,   ControlGroup::matrixAmounts },
    { PanelId::mod,    Param::mod4Source,      "SOURCE",      ControlKind::combo,  ControlGroup::matrixRouting },
    { PanelId::mod,    Param::mod4Dest,        "TARGET",      ControlKind::combo,  ControlGroup::matrixRouting },
    { PanelId::mod,    Param::mod4Amount,      "AMT 4",       ControlKind::knob,   ControlGroup::matrixAmounts },
    // clang-format on
};

/** The control showing a parameter, or nullptr when none does. */
constexpr const ControlRow* controlOf(Param parameter) noexcept
{
    for (const auto& row : controlTable)
        if (row.parameter == parameter)
            return &row;
    return nullptr;
}

/** The panel that shows a parameter, or would: a parameter without a control
    of its own belongs with its neighbours in the table (the step levels with
    the arpeggiator, the effects' settings with the effects, and so on). */
constexpr PanelId panelOf(Param parameter) noexcept
{
    if (const auto* row = controlOf(parameter))
        return row->panel;
    const int index = indexOf(parameter);
    if (index >= indexOf(Param::step0))
        return PanelId::arp;
    if (index >= indexOf(Param::chorusMix))
        return PanelId::fx;
    if (index >= indexOf(Param::voiceMode))
        return PanelId::macros;
    if (index >= indexOf(Param::ampA))
        return PanelId::mod;
    if (index >= indexOf(Param::filterType))
        return PanelId::filter;
    return PanelId::osc;
}

} // namespace corvane::ui
