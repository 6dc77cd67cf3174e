#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program as a person uses it: first start, publishing, a second instance, cancelling
# the first-run dialog, and closing by a signal.
source "$(dirname "$0")/lib.sh"
start_x

echo "== first start without settings"
launch
window "^Blog Folder Required$"
keys Return
window "^Options$"
typed "$BLOG"
keys alt+u
typed "https://blog.example.org"
keys Return
window "^Blog Folder Changed$"
keys Return
window "^New Blog Entry Section$"
typed "First day"
keys Return
window "^Inkwick - "
typed "Hello from the whole program."
keys F3
# blogpreview.htm is the last file Add Entry writes.
for _ in $(seq 100); do [ -f "$BLOG/blogpreview.htm" ] && break; sleep 0.05; done
for f in index.php rss.xml blognav.htm header.php footer.php blogpreview.htm blog.css rss.png; do
  [ -f "$BLOG/$f" ] || fail "$f was not written"
done
grep -q "Hello from the whole program." "$BLOG/index.php" || fail "the entry is not on the index page"
grep -q "First day" "$BLOG/index.php" || fail "the subtitle is not on the index page"
# The File menu is locked after publishing; the desktop asking the program to end closes it.
kill -TERM "$APP"
ended
[ "$(value shortdate)" = "new" ] || fail "shortdate after publishing is $(value shortdate)"
[ "$(value blog)" = "$BLOG" ] || fail "the blog folder was not stored"
[ "$(value Uploads)" -ge 8 ] || fail "the upload list was not saved"

echo "== a second start while the first runs"
launch
FIRST=$APP
window "^New Blog Entry Section$"
typed "Second"
keys Return
window "^Inkwick - "
typed "draft text"
sums=$(md5sum "$DAT" "$HTM" 2>/dev/null || true)
listing=$(ls -l --time-style=full-iso "$XDG_CONFIG_HOME/inkwick" "$XDG_STATE_HOME/inkwick")
# It asks the first to come forward and ends at once, without a box of its own.
launch
ended
[ "$STATUS" -eq 0 ] || fail "the second instance ended with status $STATUS"
grep -q "Inkwick is already running; its window was brought forward" "$WORK/app.log" ||
  fail "the second instance said: $(cat "$WORK/app.log")"
[ "$(md5sum "$DAT" "$HTM" 2>/dev/null || true)" = "$sums" ] || fail "the second instance changed a file"
[ "$(ls -l --time-style=full-iso "$XDG_CONFIG_HOME/inkwick" "$XDG_STATE_HOME/inkwick")" = "$listing" ] ||
  fail "the second instance touched the settings folders"
APP=$FIRST
window "^Inkwick - "
keys alt+f s
ended
grep -q "draft text" "$HTM" || fail "Save and Exit did not save the entry"
[ "$(value shortdate)" != "new" ] || fail "the entry's date was not saved"

echo "== the blog folder gone: Cancel and Exit keeps the saved entry"
mv "$BLOG" "$BLOG.moved"
before=$(md5sum < "$HTM")
launch
window "^Blog Folder Required$"
keys Return
window "^Options$"
keys Escape
ended
[ "$STATUS" -eq 0 ] || fail "Cancel and Exit ended with status $STATUS"
[ "$(md5sum < "$HTM")" = "$before" ] || fail "the saved entry changed"
[ "$(value blog)" = "$BLOG" ] || fail "the stored blog folder was lost"
mv "$BLOG.moved" "$BLOG"

echo "== SIGTERM saves, then quits"
launch
window "^Inkwick - "
keys ctrl+End
typed " and more"
sleep 0.5 # let the typing reach the window first
kill -TERM "$APP"
ended
grep -q "draft text and more" "$HTM" || fail "SIGTERM did not save the entry"

echo "all whole-program checks passed"
