#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Under a window manager, as on a desktop: the entry box has the keyboard from the start, with
# the live preview open and after a preview, without a click; the window's size and place are
# kept between runs, maximised too; a second start brings the running window forward; a
# prompt at the first start stands on the main window.
source "$(dirname "$0")/lib.sh"
start_x
start_wm

mkdir -p "$BLOG" "$(dirname "$DAT")" "$(dirname "$HTM")"
cat > "$DAT" <<JSON
{"blog": "$BLOG", "shortdate": "20261218", "longdate": "Friday 18th December 2026",
 "blogmonth": "2026_12", "blogmonthfull": "December 2026", "ld(0)": "Friday 18", "ld(1)": "th",
 "LivePreview": "1"}
JSON
printf '<p>A draft</p>' > "$HTM"

# The client area of window $1 as "x y width height", on the screen.
place() {
  xwininfo -id "$1" | sed -n 's/^ *\(Absolute upper-left X\|Absolute upper-left Y\|Width\|Height\): *//p' |
    paste -sd ' '
}

echo "== started with the live preview open: typing reaches the entry box without a click"
launch
active "^Inkwick - "
MAIN=$WIN
embedded
typed "<h1>Typed at once</h1>"
echo "== after a preview, the keyboard is the entry box's again"
keys F9
active "^Blog Entry Preview$"
keys Escape
active "^Inkwick - "
typed "<p>After the preview</p>"

echo "== resized and moved: the next run has the same size and place"
xdotool windowsize "$MAIN" 1000 700
xdotool windowmove "$MAIN" 150 120
for _ in $(seq 100); do [ "$(place "$MAIN" | cut -d' ' -f3-)" = "1000 700" ] && break; sleep 0.1; done
sleep 0.5 # the window manager's last configure
before=$(place "$MAIN")
[ "$(echo "$before" | cut -d' ' -f3-)" = "1000 700" ] || fail "the window did not take the new size: $before"
keys alt+f s
ended
[ "$STATUS" -eq 0 ] || fail "Save and Exit ended with status $STATUS"
grep -q "<h1>Typed at once</h1><p>After the preview</p>" "$HTM" ||
  fail "what was typed did not reach the entry: $(cat "$HTM")"
[ "$(value WindowGeometry)" != "<absent>" ] || fail "the window's geometry was not kept"

launch
active "^Inkwick - "
MAIN=$WIN
embedded
sleep 0.5
after=$(place "$MAIN")
[ "$after" = "$before" ] || fail "the window came back at $after, not at $before"
typed "<p>Third</p>"

echo "== a second start brings the running window forward and ends with status 0"
xlogo -geometry 300x300+20+20 &
LOGO=$!
active "^xlogo$"
timeout 20 "$PROGRAM" > "$WORK/second.log" 2>&1 || fail "the second start ended with status $?: $(cat "$WORK/second.log")"
grep -q "already running" "$WORK/second.log" || fail "the second start said: $(cat "$WORK/second.log")"
active "^Inkwick - "
[ "$WIN" = "$MAIN" ] || fail "another window came forward"
kill "$LOGO"
typed "<p>Fourth</p>"

echo "== maximised, quit, started: maximised again, and back to its own size after"
# A double click on the title bar maximises in Openbox.
title_bar() { read -r x y _ <<<"$(place "$MAIN")"; xdotool mousemove $((x + 300)) $((y - 8)) click --repeat 2 --delay 80 1; }
wide() { [ "$(place "$MAIN" | cut -d' ' -f3)" -ge 1200 ]; }
title_bar
for _ in $(seq 100); do wide && break; sleep 0.1; done
wide || fail "the window did not maximise: $(place "$MAIN")"
keys alt+f s
ended
grep -q "<p>Third</p><p>Fourth</p>" "$HTM" || fail "typing at the second start did not reach the entry: $(cat "$HTM")"
[ "$(value WindowMaximised)" = 1 ] || fail "the maximised state was not kept: $(value WindowMaximised)"
launch
active "^Inkwick - "
MAIN=$WIN
for _ in $(seq 100); do wide && break; sleep 0.1; done
wide || fail "the window did not come back maximised: $(place "$MAIN")"
title_bar
for _ in $(seq 100); do [ "$(place "$MAIN" | cut -d' ' -f3-)" = "1000 700" ] && break; sleep 0.1; done
[ "$(place "$MAIN" | cut -d' ' -f3-)" = "1000 700" ] || fail "unmaximised, the window is $(place "$MAIN")"
keys alt+f s
ended
echo "== a new entry at the first start: the title prompt stands on the main window"
python3 - "$DAT" <<'PY'
import json, sys
values = json.load(open(sys.argv[1]))
values["shortdate"] = "new"
for key in ("WindowGeometry", "WindowMaximised", "LivePreview"):
    values.pop(key, None)
json.dump(values, open(sys.argv[1], "w"))
PY
launch
active "^New Blog Entry Section$"
PROMPT=$WIN
MAIN=$(xdotool search --onlyvisible --name "^Inkwick" | head -n1)
[ -n "$MAIN" ] || fail "the main window is not shown behind the prompt"
sleep 0.5
read -r px py pw ph <<<"$(place "$PROMPT")"
read -r mx my mw mh <<<"$(place "$MAIN")"
cx=$((px + pw / 2)) cy=$((py + ph / 2))
[ "$cx" -gt "$mx" ] && [ "$cx" -lt $((mx + mw)) ] && [ "$cy" -gt "$my" ] && [ "$cy" -lt $((my + mh)) ] ||
  fail "the prompt at $px,$py ${pw}x$ph is not over the main window at $mx,$my ${mw}x$mh"
typed "Centred"
keys Return
active "^Inkwick - "
keys alt+f s
ended
grep -q "Centred" "$HTM" || fail "the section title did not reach the entry: $(cat "$HTM")"
echo "the window keeps the keyboard, its size and its place, and its dialogs stand on it"
