#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Undo in the real window: after undoing a command or an automatic "&nbsp; " the caret stands
# where the change was, so the next letter typed lands there and not at the top of the entry.
source "$(dirname "$0")/lib.sh"
start_x

mkdir -p "$BLOG" "$(dirname "$DAT")" "$(dirname "$HTM")"
cat > "$DAT" <<JSON
{"blog": "$BLOG", "shortdate": "20261218", "longdate": "Friday 18th December 2026",
 "blogmonth": "2026_12", "blogmonthfull": "December 2026", "ld(0)": "Friday 18", "ld(1)": "th"}
JSON
for i in $(seq 60); do printf '<p>Line %d</p>\r\n' "$i"; done > "$HTM"

down() { keys $(printf 'Down %.0s' $(seq "$1")); }
up() { keys $(printf 'Up %.0s' $(seq "$1")); }

launch
window "^Inkwick - "
keys ctrl+Home
down 49
keys End
keys ctrl+b ctrl+z # Bold, undone: the caret is back at the end of line 50
typed "Q"
up 10
keys End
keys ctrl+1 ctrl+z # the ampersand, undone
typed "R"
up 10
keys End
keys space space ctrl+z # the second space with its "&nbsp; ", undone
typed "S"
keys alt+f s
ended
[ "$STATUS" -eq 0 ] || fail "Save and Exit ended with status $STATUS"
head -n 1 "$HTM" | grep -q "^<p>Line 1</p>.$" || fail "letters went to the top: $(head -n 1 "$HTM")"
for expected in '<p>Line 50</p>Q' '<p>Line 40</p>R' '<p>Line 30</p> S'; do
  grep -qF "$expected"$'\r' "$HTM" || fail "no line '$expected' in the entry: $(grep -n 'Q\|R\|S' "$HTM" | head -5)"
done
echo "undo leaves the caret at the change"
