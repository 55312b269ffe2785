# The one place the third-party versions are pinned.
JUCE_VERSION=8.0.6
JUCE_UPSTREAM=8.0.6+ds
JUCE_DEB_VERSION=8.0.6+ds-2
VST3SDK_UPSTREAM=3.7.10.14+~4.13.3
VST3SDK_DEB_VERSION=3.7.10.14+~4.13.3-4
# CLAP's headers (1.1), from the copy in Debian 13's dpf-plugins source package.
CLAP_DPF_UPSTREAM=1.7+ds
CLAP_DPF_DEB_VERSION=1.7+ds-3
