#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Nothing typed is lost beyond the last two seconds: the program killed outright, or its X
# server gone from under it, and the next start continues the entry as it was saved.
source "$(dirname "$0")/lib.sh"

mkdir -p "$BLOG" "$(dirname "$DAT")"
printf '{"blog": "%s"}\n' "$BLOG" > "$DAT"

# Starts the program and waits for its main window; with a subtitle, a new entry begins.
start_entry() {
  launch
  if [ -n "${1:-}" ]; then
    window "^New Blog Entry Section$"
    typed "$1"
    keys Return
  fi
  window "^Inkwick - "
}

# The editor holds the text: more typed at its end, then SIGTERM saves the whole entry.
expect_entry() {
  keys ctrl+End
  typed " (continued)"
  sleep 0.5
  kill -TERM "$APP"
  ended
  grep -qF "$1 (continued)" "$HTM" || fail "the next start did not continue '$1': $(cat "$HTM")"
}

# The X server goes away; the program must end by itself, having saved what it had. The
# server is told to end rather than killed outright, so it leaves no lock file or socket
# behind in the system's X folders.
kill_x() {
  kill -TERM "$XVFB_PID"
  wait "$XVFB_PID" || true
  ended
  [ "$STATUS" -eq 1 ] || fail "with the display gone the program ended with status $STATUS"
}

start_x

echo "== kill -9 three seconds after typing"
start_entry "Crash day"
typed "Typed before the kill."
sleep 3
kill -9 "$APP"
ended
grep -qF "Typed before the kill." "$HTM" || fail "the draft was not saved before the kill"
[ "$(value shortdate)" != "new" ] || fail "the entry's date was not saved with the draft"
start_entry
expect_entry "Typed before the kill."

echo "== the X server killed three seconds after typing"
start_entry
keys ctrl+End
typed " Before the display went."
sleep 3
kill_x
grep -qF "Before the display went." "$HTM" || fail "the draft was not saved before the display went"
start_x
start_entry
expect_entry "Before the display went."

echo "== the X server killed straight after typing: the program saves on its way out"
start_entry
keys ctrl+End
typed " Just typed."
sleep 0.5 # the keys reach the program, well inside the two seconds
kill_x
grep -q "saving the entry and the settings first" "$WORK/app.log" ||
  fail "the program did not save on its way out: $(cat "$WORK/app.log")"
grep -qF "Just typed." "$HTM" || fail "what was typed just before the display went is lost"
start_x
start_entry
expect_entry "Just typed."

echo "all crash checks passed"
