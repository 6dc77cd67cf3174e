#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The HTML check before publishing as a person meets it: an entry with a bare "<", a bare "&"
# and an element left open, published with "Fix and Publish" (the dialog's default button),
# goes into the blog mended, and the editor held the mended entry when it was published.
source "$(dirname "$0")/lib.sh"
start_x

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
typed "Sums"
keys Return
window "^Inkwick - "
typed "3 < 4 & so <i>there"
keys F3
window "^Check HTML$"
keys Return
for _ in $(seq 100); do [ -f "$BLOG/blogpreview.htm" ] && break; sleep 0.05; done
[ -f "$BLOG/index.php" ] || fail "the entry was not published"
grep -qF "3 &lt; 4 &amp; so <i>there</i>" "$BLOG/index.php" ||
  fail "the index page does not hold the mended entry: $(grep -F 'there' "$BLOG/index.php")"
grep -qF "3 < 4" "$BLOG/index.php" && fail "the index page holds the entry as typed"
# The entry saved as it was published is the editor's text, mended.
grep -qF "3 &lt; 4 &amp; so <i>there</i>" "$HTM" || fail "the editor did not hold the mended entry"
kill -TERM "$APP"
ended

echo "the HTML check passed"
