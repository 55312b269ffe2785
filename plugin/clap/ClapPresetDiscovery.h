#pragma once

#include "ClapPresets.h"

#include <juce_core/juce_core.h>

namespace corvane::clap
{

/** Remembers the module's own path (CLAP's entry `init` gives it), which is the
    location the factory bank is declared at. Called once, before any factory
    is asked for. */
void setModulePath(const char* path);

/** The preset discovery factory: one provider, which declares the module's own
    file as a location holding the 63 factory presets (factory content), each
    with its bank label as name and load key (stable across versions), the
    label's category as a feature, and Corvane's CLAP id. Thread-safe, as CLAP
    asks. */
const clap_preset_discovery_factory_t& presetDiscoveryFactory() noexcept;

/** The factory preset label a host asks for by a location and a load key the
    provider declared; empty when the location is not the module's bank
    (whether the label names a preset is for the bank to say when applying it). */
juce::String factoryPresetAt(uint32_t locationKind, const char* location, const char* loadKey);

} // namespace corvane::clap
