# The scripted tests' tally (sourced): `check NAME STATUS` counts a pass, or
# prints "FAIL: NAME" and counts a failure (and returns 1); `finish` prints the
# tally and ends the test, with status 0 only when nothing failed.
failures=0
passes=0

check() {
  if [ "$2" -eq 0 ]; then
    passes=$((passes + 1))
  else
    echo "FAIL: $1"
    failures=$((failures + 1))
    return 1
  fi
}

finish() {
  echo "$passes passed, $failures failed"
  [ "$failures" -eq 0 ]
  exit $?
}
