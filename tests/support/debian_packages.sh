# Installing what a DAW test needs (sourced by the scripts in tests/ardour/ and
# tests/qtractor/). install_packages PACKAGE...: installs Debian's packages, as
# root or with sudo without a password; exits 77 (the test is skipped) when it
# cannot have root, 1 when apt fails.
install_packages() {
  [ "$#" -gt 0 ] || return 0
  local sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    if sudo -n true 2> /dev/null; then sudo_cmd=(sudo -n); else
      echo "SKIP: $* not installed, and installing needs root"
      exit 77
    fi
  fi
  echo "installing $* (Debian's packages)"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "$@" > /dev/null ||
    { echo "FAIL: cannot install $*"; exit 1; }
}
