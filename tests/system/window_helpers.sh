# Helpers for the tests that start the standalone program on a virtual display
# of their own (sourced). prepare_display starts that display (a screen size
# may follow the closer), gives the bare server the window-manager atoms
# programs look up, and keeps them (corvane-close-window --atoms) until
# release_display, which stops the display; find_window prints the program's window, or nothing;
# quit_status waits for the program to quit.

# shellcheck source=../support/private_display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/private_display.sh"

prepare_display() { # closer [WIDTHxHEIGHT]
  start_private_display "${2:-}" || return 1
  exec 3< <("$1" --atoms)
  display_keeper=$!
  read -r -t 20 _ <&3
}

release_display() {
  kill "${display_keeper:-}" 2> /dev/null
  stop_private_display
}

find_window() { # pid
  # The window once it is set up (it carries the program's icon and takes a
  # close request): a slow start (the sanitizer builds) may show an early
  # window first, which the program replaces. After 20 s, the last window seen.
  local window="" properties
  for _ in $(seq 1 80); do
    window="$(xdotool search --pid "$1" --name '^Corvane$' 2> /dev/null | tail -1)"
    if [ -n "$window" ]; then
      properties="$(xprop -id "$window" _NET_WM_ICON WM_PROTOCOLS 2> /dev/null)"
      grep -q '^_NET_WM_ICON(CARDINAL)' <<< "$properties" && grep -q 'WM_DELETE_WINDOW' <<< "$properties" && break
    fi
    sleep 0.25
  done
  echo "$window"
}

# Waits for the program to quit after its window was closed: its exit status,
# or 124 (and the program killed) when it is still running 10 s later.
quit_status() { # pid
  for _ in $(seq 1 40); do
    kill -0 "$1" 2> /dev/null || break
    sleep 0.25
  done
  if kill -0 "$1" 2> /dev/null; then
    kill -9 "$1"
    wait "$1" 2> /dev/null
    return 124
  fi
  wait "$1"
}
