#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The live preview on X11: inside the main window beside the entry box, following what is typed
# while the entry box keeps the keys; its preview program killed, the entry stays and the next
# Shift+F9 starts it again; the Preview command beside it holds it still; whether it is open is
# kept between runs; on the way out its program ends when asked.
source "$(dirname "$0")/lib.sh"
start_x

mkdir -p "$BLOG" "$(dirname "$DAT")" "$(dirname "$HTM")"
cat > "$DAT" <<JSON
{"blog": "$BLOG", "shortdate": "20261218", "longdate": "Friday 18th December 2026",
 "blogmonth": "2026_12", "blogmonthfull": "December 2026", "ld(0)": "Friday 18", "ld(1)": "th"}
JSON
# A draft taller than the live preview, so that it scrolls.
{ printf '<p>A draft</p>'; for i in $(seq 40); do printf '<p>Paragraph %d</p>' "$i"; done; } > "$HTM"

shot() { xwd -silent -id "$LIVE" | md5sum; } # what the live window shows

# How many dark (text) pixels the live window shows; 0 once it is gone.
ink() {
  xwd -silent -id "$LIVE" 2>/dev/null | python3 -c '
import struct, sys
d = sys.stdin.buffer.read()
if len(d) < 100:
    print(0); sys.exit()
f = struct.unpack(">25I", d[:100])
width, height, bpp, line = f[4], f[5], f[11], f[12]
start = f[0] + f[19] * 12
px = bpp // 8
print(sum(1 for y in range(height) for x in range(width)
          if sum(d[start + y * line + x * px:start + y * line + (x + 1) * px]) < 400))'
}

# Waits until the live window shows more than $1 dark pixels, then until the count holds
# still (the page has been drawn); the count is in $INK.
more_ink() {
  local deadline=$((SECONDS + 60)) last=-1
  INK=$(ink)
  while [ "$INK" -le "$1" ] || [ "$INK" -ne "$last" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the live preview did not follow (dark pixels: $INK, before: $1)"
    sleep 0.5
    last=$INK
    INK=$(ink)
  done
}

helper() { # the preview program the program started
  local pid
  for pid in $(pgrep -P "$APP"); do
    [ "$(basename "$(readlink "/proc/$pid/exe")")" = inkwick-preview ] && { echo "$pid"; return; }
  done
}

echo "== Shift+F9: the live preview inside the main window, following typing"
launch
window "^Inkwick - "
MAIN=$WIN
xdotool search --onlyvisible --name "^Live Preview$" && fail "a live preview before it was asked for"
[ -z "$(helper)" ] || fail "the preview program started with the live preview off"
keys shift+F9
embedded
more_ink 0
first=$INK
# The entry box keeps the keyboard, even with the pointer over the preview: what is typed goes
# into the entry and on into the preview.
xdotool mousemove --window "$LIVE" 40 40
keys ctrl+Home
typed "<h1>Typed while the live preview shows</h1>"
more_ink "$first"

echo "== the main window resized: the live preview fills its new place"
size() { xwininfo -id "$1" | sed -n 's/^ *\(Width\|Height\): //p' | paste -sd x; }
host=$(xwininfo -id "$LIVE" -tree | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
before=$(size "$host")
xdotool windowsize "$MAIN" 1100 750
for _ in $(seq 100); do
  [ "$(size "$host")" != "$before" ] && [ "$(size "$LIVE")" = "$(size "$host")" ] && break
  sleep 0.1
done
[ "$(size "$host")" != "$before" ] || fail "the live preview's place kept its size $before"
[ "$(size "$LIVE")" = "$(size "$host")" ] || fail "the live preview is $(size "$LIVE") in a place of $(size "$host")"

echo "== F9 beside it: neither the main window nor the live preview takes input meanwhile"
keys F9
window "^Blog Entry Preview$"
xdotool windowmove "$WIN" 0 700 # off the live preview
sleep 0.5
still=$(shot)
xdotool mousemove --window "$LIVE" 40 40 click --repeat 5 --delay 50 5
typed "zz"
sleep 1
[ "$(shot)" = "$still" ] || fail "the live preview scrolled while the Preview window was open"
keys Escape
window "^Inkwick - "
xdotool mousemove --window "$LIVE" 40 40 click --repeat 5 --delay 50 5
for _ in $(seq 50); do [ "$(shot)" != "$still" ] && break; sleep 0.1; done
[ "$(shot)" != "$still" ] || fail "the live preview does not scroll with the mouse wheel"

echo "== the preview program killed: the entry stays, Shift+F9 starts it again"
killed=$(helper)
[ -n "$killed" ] || fail "no preview program runs"
kill -KILL "$killed"
for _ in $(seq 100); do [ "$(ink)" -eq 0 ] && break; sleep 0.1; done
[ "$(ink)" -eq 0 ] || fail "the live window is still shown after its program was killed"
kill -0 "$APP" 2>/dev/null || fail "the program ended with its preview program"
window "^Inkwick - "
typed "<p>Kept</p>"
keys shift+F9
embedded
more_ink 0
[ "$(helper)" != "$killed" ] || fail "the same preview program after the restart"
running=$(helper)
keys alt+f s
ended
[ "$STATUS" -eq 0 ] || fail "Save and Exit ended with status $STATUS"
# The preview program ends when asked, neither held until it is stopped nor crashing.
grep "inkwick: the preview program" "$WORK/app.log" && fail "the preview program did not end cleanly"
[ ! -e "/proc/$running" ] || fail "the preview program outlived the program"
grep -q "^<h1>Typed while the live preview shows</h1><p>Kept</p><p>A draft</p><p>Paragraph 1</p>" "$HTM" ||
  fail "the entry is not as typed: $(cat "$HTM")"
[ "$(value LivePreview)" = 1 ] || fail "the open live preview was not kept: $(value LivePreview)"
split=$(value LivePreviewSplit)
[[ "$split" =~ ^[1-9][0-9]*\ [1-9][0-9]*$ ]] || fail "the splitter's sizes were not kept: $split"

echo "== the next run opens it again; Shift+F9 closes it"
launch
window "^Inkwick - "
MAIN=$WIN
embedded
more_ink 0
keys shift+F9
for _ in $(seq 100); do xdotool search --onlyvisible --name "^Live Preview$" >/dev/null || break; sleep 0.1; done
xdotool search --onlyvisible --name "^Live Preview$" >/dev/null && fail "the live preview still shows after Shift+F9"
keys alt+f s
ended
[ "$(value LivePreview)" = 0 ] || fail "the closed live preview was not kept: $(value LivePreview)"
echo "the live preview lives in the main window"
