#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SIGTERM, SIGINT and SIGHUP while a box or dialog is open: the program closes it as if it
# had been cancelled, saves as a close does and ends within two seconds; what start-up had
# not loaded stays as it was, and nothing in the blog folder changes for the box.
source "$(dirname "$0")/lib.sh"
start_x

mkdir -p "$(dirname "$DAT")" "$(dirname "$HTM")"
ENTRY='<p>The draft from before</p>'

# Settings for a blog folder, with an entry begun on 16 December 2026 (or with "new", one
# published, so that a new entry and its prompt come next), and the entry's saved text.
prepare() {
  rm -rf "$BLOG"
  cat > "$DAT" <<JSON
{"blog": "$1", "shortdate": "${2:-20261216}", "longdate": "Wednesday 16th December 2026",
 "blogmonth": "2026_12", "blogmonthfull": "December 2026", "ld(0)": "Wednesday 16", "ld(1)": "th"}
JSON
  printf '%s' "$ENTRY" > "$HTM"
}

# Every file of the blog folder with its checksum, the folder lock left out.
tree() {
  [ -d "$BLOG" ] || { echo "no blog folder"; return; }
  (cd "$BLOG" && find . -name .inkwick-lock -prune -o -type f -print0 | sort -z | xargs -0r md5sum)
}

# Sends the signal and waits for the program to end; $STATUS is its exit code.
quit_by() {
  local start deadline
  start=$(date +%s%N)
  deadline=$((start + 2000000000))
  kill -"$1" "$APP"
  while kill -0 "$APP" 2>/dev/null && [ "$(date +%s%N)" -lt "$deadline" ]; do sleep 0.02; done
  kill -0 "$APP" 2>/dev/null && fail "SIG$1 did not end the program within 2 s"
  STATUS=0; wait "$APP" || STATUS=$?
  echo "   ended $(( ($(date +%s%N) - start) / 1000000 )) ms after SIG$1"
}

# The settings file reads as settings and still names the folder; the entry is as it was.
unchanged() {
  [ "$(value blog)" = "$1" ] || fail "the stored blog folder is now '$(value blog)'"
  [ "$(value shortdate)" = "${2:-20261216}" ] || fail "the entry's date is now '$(value shortdate)'"
  [ "$(cat "$HTM")" = "$ENTRY" ] || fail "the saved entry changed: $(cat "$HTM")"
}

echo "== SIGTERM while start-up's recovery says a journal was refused"
prepare "$BLOG" new
mkdir -p "$BLOG"
printf 'inkwick-journal 1\nnote title Day\n' > "$BLOG/.inkwick-journal" # no end line
launch
window "^Add Entry to Blog$"
before=$(tree)
quit_by TERM
[ "$STATUS" -eq 0 ] || fail "the program ended with status $STATUS"
unchanged "$BLOG" new
[ "$(tree)" = "$before" ] || fail "the blog folder changed after the box: $(tree)"
[ ! -e "$BLOG/.inkwick-lock" ] || fail "the blog folder lock was left behind"

echo "== SIGINT while start-up's recovery asks about a journal written elsewhere"
prepare "$BLOG"
mkdir -p "$BLOG"
printf 'inkwick-journal 1\nend\n' > "$BLOG/.inkwick-journal" # complete, tied to no folder
before=$(tree)
launch
window "^Add Entry to Blog$"
quit_by INT
[ "$STATUS" -eq 0 ] || fail "the program ended with status $STATUS"
unchanged "$BLOG"
# The question was not answered: the journal stays where it was, to be asked about again.
[ "$(tree)" = "$before" ] || fail "the blog folder changed: $(tree)"
[ ! -e "$BLOG/.inkwick-lock" ] || fail "the blog folder lock was left behind"

echo "== SIGHUP while start-up asks for the blog folder, which has gone"
prepare "$WORK/gone"
launch
window "^Blog Folder Required$"
quit_by HUP
[ "$STATUS" -eq 0 ] || fail "the program ended with status $STATUS"
unchanged "$WORK/gone"
[ ! -e "$WORK/gone" ] || fail "the missing blog folder was made"

echo "== SIGTERM while the options dialog of start-up is open"
prepare "$WORK/gone"
launch
window "^Blog Folder Required$"
keys Return
window "^Options$"
typed "$BLOG"
quit_by TERM
[ "$STATUS" -eq 0 ] || fail "the program ended with status $STATUS"
unchanged "$WORK/gone"
[ ! -e "$BLOG" ] || fail "the folder typed into the cancelled dialog was made"

echo "== SIGTERM while the options dialog is open over an entry being written"
prepare "$BLOG"
mkdir -p "$BLOG"
launch
window "^Inkwick - "
keys ctrl+End
typed " and a last line"
sleep 0.5 # the typing reaches the window first
keys F12
window "^Options$"
quit_by TERM
[ "$STATUS" -eq 0 ] || fail "the program ended with status $STATUS"
grep -qF "$ENTRY and a last line" "$HTM" || fail "the entry was not saved: $(cat "$HTM")"
[ "$(value blog)" = "$BLOG" ] || fail "the stored blog folder is now '$(value blog)'"

echo "== SIGTERM while a second start says the program runs already"
launch
FIRST=$APP
window "^Inkwick - "
sums=$(md5sum "$DAT" "$HTM")
# Without the running program's socket the second start cannot call it, and says so in a box.
rm "$XDG_RUNTIME_DIR/inkwick.socket" || fail "the running program has no socket"
launch
window "^Inkwick$"
quit_by TERM
[ "$STATUS" -eq 1 ] || fail "the refused second start ended with status $STATUS"
[ "$(md5sum "$DAT" "$HTM")" = "$sums" ] || fail "the second start changed a file"
APP=$FIRST
kill -0 "$APP" 2>/dev/null || fail "the first program ended too"
quit_by TERM
[ "$STATUS" -eq 0 ] || fail "the first program ended with status $STATUS"

echo "every signal closed the open box, saved and ended"
