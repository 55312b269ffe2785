#!/usr/bin/env bash
# Installs everything Corvane needs on a Debian 12 machine: the system's build
# packages, JUCE (from Debian 13's source package, patched with its own series),
# CLAP's headers and Steinberg's VST3 validator. Idempotent: a second run does nothing but check.
#
# Environment:
#   CORVANE_CACHE  where JUCE and the validator are kept
#                  (default ${XDG_CACHE_HOME:-$HOME/.cache}/corvane)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=versions.sh
source "$here/versions.sh"

cache="${CORVANE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/corvane}"
mkdir -p "$cache"

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

log() { printf '[bootstrap] %s\n' "$*" >&2; }

# A fetched tree is ready when its mark holds the digest of what made it: the
# pinned versions it was fetched at and every patch applied to it (a Debian
# revision's own patches come with the revision, so its pin covers them). A
# changed pin or patch changes the digest, and the tree is made again.
digest() { sha256sum | cut -d' ' -f1; }
is_ready() { [ -f "$1/.corvane-ready" ] && [ "$(cat "$1/.corvane-ready")" = "$2" ]; }

# --- 1. Debian packages -------------------------------------------------------
packages=(cmake ninja-build g++ ccache pkg-config libgtest-dev libbenchmark-dev
  libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev
  libfreetype-dev libfontconfig1-dev libasound2-dev
  zlib1g-dev libpng-dev libjpeg-dev libjack-jackd2-dev xvfb xauth xdotool x11-utils
  lilv-utils dpkg-dev file debian-archive-keyring xz-utils patch clang-format
  lintian desktop-file-utils appstream groff-base sordi lv2-dev pandoc graphviz)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  log "installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# --- 2. A private apt state that can see Debian 13's sources -------------------
apt_dir="$cache/apt"
apt_opts=()
setup_private_apt() {
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  touch "$apt_dir/status"
  local keyring
  mirror="$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)"
  if [ -z "$mirror" ]; then
    mirror="$(awk '$1=="deb" {for (i=2;i<=NF;i++) if ($i ~ /^[a-z]+:\/\//) {print $i; exit}}' /etc/apt/sources.list 2>/dev/null || true)"
  fi
  [ -n "$mirror" ] || mirror="http://deb.debian.org/debian"
  keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  printf 'deb-src [signed-by=%s] %s trixie main\n' "$keyring" "$mirror" > "$apt_dir/sources.list"
  apt_opts=(-o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o Dir::Etc::sourceparts=/nonexistent
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
    -o "Dir::State::status=$apt_dir/status" -o APT::Sandbox::User=root)
  if [ ! -f "$apt_dir/.updated" ]; then
    log "reading Debian 13 source index (private apt state in $apt_dir)"
    apt-get "${apt_opts[@]}" update -qq
    touch "$apt_dir/.updated"
  fi
}

# Downloads JUCE's source package into the folder $1 and prints the version
# taken: the pinned one; when the index does not have it, the index is read
# anew; when Debian 13 has moved on, the newest revision of the same 8.0.x
# series, said on stderr and kept only if every patch applies to it exactly.
fetch_juce_source() {
  local into="$1" series newest
  if (cd "$into" && apt-get "${apt_opts[@]}" source --download-only "juce=$JUCE_DEB_VERSION") >&2 2>/dev/null; then
    echo "$JUCE_DEB_VERSION"
    return
  fi
  log "juce=$JUCE_DEB_VERSION is not in the source index: reading it anew"
  apt-get "${apt_opts[@]}" update -qq >&2
  if (cd "$into" && apt-get "${apt_opts[@]}" source --download-only "juce=$JUCE_DEB_VERSION") >&2; then
    echo "$JUCE_DEB_VERSION"
    return
  fi
  series="${JUCE_VERSION%.*}"
  newest="$(apt-cache "${apt_opts[@]}" showsrc juce 2>/dev/null | awk '/^Version:/ {print $2}' |
    grep -E "^${series//./\\.}\.[0-9]+\+ds-" | sort -V | tail -1 || true)"
  if [ -z "$newest" ]; then
    log "no juce ${series}.x source package in Debian 13"
    exit 1
  fi
  log "juce=$JUCE_DEB_VERSION is gone from Debian 13: trying juce=$newest, taken only if every patch applies to it exactly"
  (cd "$into" && apt-get "${apt_opts[@]}" source --download-only "juce=$newest") >&2
  echo "$newest"
}

# --- 3. JUCE ------------------------------------------------------------------
# Debian's patch series, then ours (scripts/juce-patches/series). The ready
# mark covers the pinned source package and our patches.
juce_dir="$cache/JUCE-$JUCE_VERSION"
our_patches="$here/juce-patches"
juce_digest="$( {
  echo "juce $JUCE_VERSION $JUCE_UPSTREAM $JUCE_DEB_VERSION"
  cd "$our_patches" && cat series $(grep -v '^#' series)
} | digest)"
if ! is_ready "$juce_dir" "$juce_digest"; then
  setup_private_apt
  work="$cache/juce-src"
  rm -rf "$work" "$juce_dir"
  mkdir -p "$work"
  juce_deb_version="$(fetch_juce_source "$work")"
  juce_upstream="${juce_deb_version%-*}"
  (cd "$work" && tar xf "juce_${juce_upstream}.orig.tar.xz" && tar xf "juce_${juce_deb_version}.debian.tar.xz")
  juce_tree="$(cd "$work" && ls -d JUCE-*/ | head -1)"
  [ "$juce_tree" = "JUCE-$JUCE_VERSION/" ] || mv "$work/$juce_tree" "$work/JUCE-$JUCE_VERSION"
  # Every patch applies exactly (no fuzz, no reversed hunk) or the bootstrap
  # stops and names it: a guard that lands in the wrong place guards nothing.
  apply_exactly() { # $1 the patch file, $2 what to call it
    if ! (cd "$work/JUCE-$JUCE_VERSION" &&
      patch -p1 -F0 --forward --silent --binary --no-backup-if-mismatch < "$1") > "$work/patch.log" 2>&1; then
      log "$2 does not apply exactly to juce=$juce_deb_version:"
      cat "$work/patch.log" >&2
      if [ "$juce_deb_version" != "$JUCE_DEB_VERSION" ]; then
        log "(the pinned juce=$JUCE_DEB_VERSION is gone from Debian 13: mend the patch for juce=$juce_deb_version and pin it in scripts/versions.sh)"
      fi
      exit 1
    fi
  }
  while read -r p; do
    case "$p" in ''|'#'*) continue ;; esac
    apply_exactly "$work/debian/patches/$p" "Debian's patch $p"
  done < "$work/debian/patches/series"
  while read -r p; do
    case "$p" in ''|'#'*) continue ;; esac
    log "applying our patch $p"
    apply_exactly "$our_patches/$p" "our patch $p"
  done < "$our_patches/series"
  if [ "$juce_deb_version" != "$JUCE_DEB_VERSION" ]; then
    log "every patch applies exactly to juce=$juce_deb_version: building with it in place of the pinned juce=$JUCE_DEB_VERSION"
  fi
  mv "$work/JUCE-$JUCE_VERSION" "$juce_dir"
  rm -rf "$work"
  printf '%s\n' "$juce_deb_version" > "$juce_dir/.corvane-source"
  printf '%s\n' "$juce_digest" > "$juce_dir/.corvane-ready"
  log "JUCE ready in $juce_dir (source package juce=$juce_deb_version)"
fi

# --- 4. Steinberg's VST3 validator --------------------------------------------
sdkroot="$cache/vst3sdk-$VST3SDK_UPSTREAM"
validator="$sdkroot/build/bin/Release/validator"
vst3sdk_digest="$(echo "vst3sdk $VST3SDK_UPSTREAM $VST3SDK_DEB_VERSION" | digest)"
if [ ! -x "$validator" ] || ! is_ready "$sdkroot" "$vst3sdk_digest"; then
  setup_private_apt
  rm -rf "$sdkroot"
  mkdir -p "$sdkroot/dl" "$sdkroot/sdk"
  log "downloading vst3sdk=$VST3SDK_DEB_VERSION"
  (cd "$sdkroot/dl" && apt-get "${apt_opts[@]}" source --download-only --tar-only "vst3sdk=$VST3SDK_DEB_VERSION")
  tar xzf "$sdkroot/dl/vst3sdk_${VST3SDK_UPSTREAM}.orig.tar.gz" --strip-components=1 -C "$sdkroot/sdk"
  for c in base cmake pluginterfaces public-sdk; do
    d="$sdkroot/sdk/${c/public-sdk/public.sdk}"
    mkdir -p "$d"
    tar xzf "$sdkroot/dl/vst3sdk_${VST3SDK_UPSTREAM}.orig-$c.tar.gz" --strip-components=1 -C "$d"
  done
  log "building the VST3 validator"
  cmake -S "$sdkroot/sdk" -B "$sdkroot/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DSMTG_ENABLE_VSTGUI_SUPPORT=OFF -DSMTG_ENABLE_VST3_PLUGIN_EXAMPLES=OFF \
    -DSMTG_ENABLE_VST3_HOSTING_EXAMPLES=OFF -DSMTG_ADD_VST3_UTILITIES=OFF \
    -DSMTG_RUN_VST_VALIDATOR=OFF > "$sdkroot/configure.log" 2>&1 || { cat "$sdkroot/configure.log"; exit 1; }
  cmake --build "$sdkroot/build" --target validator > "$sdkroot/build.log" 2>&1 || { tail -50 "$sdkroot/build.log"; exit 1; }
  rm -rf "$sdkroot/dl"
  printf '%s\n' "$vst3sdk_digest" > "$sdkroot/.corvane-ready"
  log "validator ready: $validator"
fi

# --- 5. CLAP's headers ------------------------------------------------------------
# The CLAP 1.1 C headers (the ABI and the extensions the plug-in and our host
# use), from the copy in Debian 13's dpf-plugins source package: its upstream
# tarball only, checked against the SHA-256 in Debian's source index. Nothing
# of them is committed.
clap_dir="$cache/clap-headers-$CLAP_DPF_UPSTREAM"
clap_digest="$(echo "dpf-plugins $CLAP_DPF_UPSTREAM $CLAP_DPF_DEB_VERSION" | digest)"
if [ ! -f "$clap_dir/include/clap/entry.h" ] || ! is_ready "$clap_dir" "$clap_digest"; then
  setup_private_apt
  clap_file="dpf-plugins_${CLAP_DPF_UPSTREAM}.orig.tar.xz"
  read -r clap_pool clap_sha < <(apt-cache "${apt_opts[@]}" showsrc dpf-plugins | awk -v v="$CLAP_DPF_DEB_VERSION" -v f="$clap_file" '
    /^Package:/ { version = ""; pool = ""; sums = 0 }
    /^Version:/ { version = $2 }
    /^Directory:/ { pool = $2 }
    /^Checksums-Sha256:/ { sums = 1; next }
    sums && /^ / { if ($3 == f) sha = $1; next }
    { sums = 0 }
    /^$/ { if (version == v && sha != "") { print pool, sha; exit } }
    END { if (version == v && sha != "") print pool, sha }' | head -1) || true
  if [ -z "${clap_sha:-}" ]; then
    log "dpf-plugins=$CLAP_DPF_DEB_VERSION is not in Debian 13's source index: pin its present version in scripts/versions.sh"
    exit 1
  fi
  work="$cache/clap-src"
  rm -rf "$work" && mkdir -p "$work"
  log "downloading CLAP's headers (dpf-plugins=$CLAP_DPF_DEB_VERSION)"
  /usr/lib/apt/apt-helper -o APT::Sandbox::User=root download-file "$mirror/$clap_pool/$clap_file" "$work/$clap_file" "SHA256:$clap_sha" > /dev/null
  tar xJf "$work/$clap_file" -C "$work" --wildcards '*/dpf/distrho/src/clap/*'
  rm -rf "$clap_dir" && mkdir -p "$clap_dir/include"
  mv "$work"/DPF-Plugins-*/dpf/distrho/src/clap "$clap_dir/include/clap"
  rm -rf "$work"
  printf '%s\n' "$clap_digest" > "$clap_dir/.corvane-ready"
  log "CLAP headers ready in $clap_dir"
fi

# Tell the callers where things are.
printf 'CORVANE_JUCE_DIR=%s\nCORVANE_VALIDATOR=%s\nCORVANE_CLAP_DIR=%s\n' "$juce_dir" "$validator" "$clap_dir/include" > "$cache/paths.env"
