#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Correcting what was published, as a person does it: an entry published, a new one begun, the
# published one opened from Published Entries, a word fixed and the entry updated (the page and
# the feed, read by a feed client, carry the fix under the same id), the new entry still there;
# then the entry deleted and found again in the state folder.
source "$(dirname "$0")/lib.sh"
start_x

# The feed's items as a feed client reads them: id, then summary, one per line each.
feed() {
  /usr/bin/python3 -c '
import feedparser, sys
for e in feedparser.parse(sys.argv[1]).entries:
    print(e.id)
    print(e.summary)' "$BLOG/rss.xml"
}

echo "== an entry published"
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
typed "Walk"
keys Return
window "^Inkwick - "
typed "A teh walk by the sea."
keys F3
for _ in $(seq 100); do [ -f "$BLOG/blogpreview.htm" ] && break; sleep 0.05; done
grep -q "A teh walk by the sea." "$BLOG/index.php" || fail "the entry was not published"
before=$(feed)
id=$(head -n1 <<<"$before")
[ -n "$id" ] || fail "the feed has no item"
kill -TERM "$APP"
ended

echo "== corrected while a new entry is under way"
launch
window "^New Blog Entry Section$"
typed "Later"
keys Return
window "^Inkwick - "
typed "half written"
keys F6
window "^Published Entries$"
typed "walk"
keys alt+e
window "^Inkwick - correcting the entry of "
keys ctrl+End
for _ in $(seq 20); do keys BackSpace; done # "teh walk by the sea."
typed "the walk by the sea."
keys F3
for _ in $(seq 100); do grep -q "A the walk by the sea." "$BLOG/index.php" && break; sleep 0.05; done
grep -q "A the walk by the sea." "$BLOG/index.php" || fail "the page was not updated"
grep -q "teh" "$BLOG/index.php" && fail "the old word is still on the page"
after=$(feed)
[ "$(head -n1 <<<"$after")" = "$id" ] || fail "the item's id changed: $after"
grep -q "A the walk by the sea." <<<"$after" || fail "the feed's summary was not updated: $after"
[ "$(grep -c . <<<"$after")" = "$(grep -c . <<<"$before")" ] || fail "the feed gained or lost an item"
window "^Inkwick - "
keys alt+f s
ended
grep -q "half written" "$HTM" || fail "the unfinished entry did not come back"
grep -q "walk by the sea" "$HTM" && fail "the corrected entry was saved as the new one"

echo "== deleted, and kept in the state folder"
launch
window "^Inkwick - "
keys F6
window "^Published Entries$"
keys alt+d
window "^Delete Published Entry$"
keys alt+y
for _ in $(seq 100); do grep -q "walk by the sea" "$BLOG/index.php" || break; sleep 0.05; done
grep -q "walk by the sea" "$BLOG/index.php" && fail "the entry is still on the page"
grep -q "walk by the sea" "$BLOG/rss.xml" && fail "the entry is still in the feed"
kept=$(ls "$XDG_STATE_HOME/inkwick/deleted/")
[ "$(wc -l <<<"$kept")" = 1 ] || fail "the deleted folder holds: $kept"
grep -q "A the walk by the sea." "$XDG_STATE_HOME/inkwick/deleted/$kept" ||
  fail "the deleted entry's text was not kept"
window "^Inkwick - "
keys alt+f s
ended
grep -q "half written" "$HTM" || fail "the unfinished entry was lost"

echo "all checks of correcting published entries passed"
