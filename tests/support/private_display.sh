# A virtual X server (Xvfb) of the test's own (sourced): the GUI tests draw on
# it whatever DISPLAY says, so that none draws on or reads from a desktop, and
# tests that run at the same time do not share a screen.
#   start_private_display [WIDTHxHEIGHT]
#                           starts the server (1920x1200 unless given) and
#                           points DISPLAY at it; false (with a line saying
#                           why) when it cannot
#   stop_private_display    stops it (safe to call twice, or without a start)

start_private_display() {
  if ! command -v Xvfb > /dev/null; then
    echo "Xvfb is not installed (scripts/bootstrap.sh installs it)"
    return 1
  fi
  # Xvfb picks a free display number and writes it once it takes clients.
  local number="" screen="${1:-1920x1200}"
  exec {private_display_fd}< <(exec Xvfb -displayfd 1 -screen 0 "${screen}x24" -nolisten tcp 2> /dev/null)
  private_display_pid=$!
  read -r -t 20 number <&"$private_display_fd"
  if [ -z "$number" ]; then
    stop_private_display
    echo "Xvfb did not start"
    return 1
  fi
  export DISPLAY=":$number"
}

stop_private_display() {
  [ -n "${private_display_pid:-}" ] || return 0
  kill "$private_display_pid" 2> /dev/null
  exec {private_display_fd}<&-
  private_display_pid=""
}
