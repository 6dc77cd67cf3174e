#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Window details on a real X server: every title is exactly the one the program sets, with
# no application name added, including the folder picker's.
source "$(dirname "$0")/lib.sh"
start_x

mkdir -p "$BLOG" "$(dirname "$DAT")" "$(dirname "$HTM")"
cat > "$DAT" <<JSON
{"blog": "$BLOG", "shortdate": "20261218", "longdate": "Friday 18th December 2026",
 "blogmonth": "2026_12", "blogmonthfull": "December 2026", "ld(0)": "Friday 18", "ld(1)": "th"}
JSON
printf '<p>A draft</p>' > "$HTM"

exact() { # the focused window's whole title
  local name
  name=$(xdotool getwindowname "$WIN")
  [ "$name" = "$1" ] || fail "the title is '$name', not '$1'"
}

launch
window "^Inkwick - "
exact "Inkwick - Friday 18th December 2026 (20261218) - 2026_12"

keys ctrl+F1
window "^About Inkwick"
exact "About Inkwick"
keys Return
sleep 0.3
xdotool search --onlyvisible --name "^About Inkwick" && fail "About is still open after Return"
window "^Inkwick - "

keys F12
window "^Options"
exact "Options"
keys Tab space # from the blog folder box to its "..." button
window "^Select blog folder location"
exact "Select blog folder location"
keys Escape
window "^Options"
keys Escape

window "^Inkwick - "
keys alt+f s
ended
[ "$STATUS" -eq 0 ] || fail "Save and Exit ended with status $STATUS"
echo "every window carries its own title"
