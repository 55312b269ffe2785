# Sourced by run.sh and test.sh: installs what is missing, then exports where
# JUCE and the validator are, and the ccache settings.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/bootstrap.sh"
cache="${CORVANE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/corvane}"
set -a
# shellcheck disable=SC1091
source "$cache/paths.env"
set +a
export CCACHE_BASEDIR="$here"
export CCACHE_DIR="${CCACHE_DIR:-$cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
export CCACHE_NOHASHDIR=1
