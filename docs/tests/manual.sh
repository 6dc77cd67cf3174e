#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The manual as installed: valid HTML without a warning, every picture it shows beside it,
# every link inside it landing on a section, and every section that the program opens
# (Help, Contents and each dialog's "?") there to land on.
#   manual.sh DOCS_FOLDER SOURCE_TREE JAVA VNU_JAR
set -uo pipefail
docs=$1 source=$2 java=$3 vnu=$4
manual=$docs/index.html
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -f "$manual" ] || fail "no manual at $manual"

ids=$(grep -o ' id="[^"]*"' "$manual" | sed 's/ id="//; s/"$//')
for ref in $(grep -o 'href="#[^"]*"' "$manual" | sed 's/href="#//; s/"$//' | sort -u); do
  grep -qxF "$ref" <<<"$ids" || fail "a link to #$ref, which is no section"
done

for picture in $(grep -o '<img src="[^"]*"' "$manual" | sed 's/<img src="//; s/"$//' | sort -u); do
  [ -s "$docs/$picture" ] || fail "the picture $picture is not beside the manual"
done

# The sections the program opens, as its code names them.
sections=$(grep -rhoE 'helpAddress\(QStringLiteral\("[^"]+"\)\)' "$source" --include='*.cpp' |
  sed -E 's/.*\("([^"]+)"\).*/\1/' | sort -u)
[ -n "$sections" ] || fail "no section named in the code: is the pattern out of date?"
for section in $sections; do
  grep -qxF "$section" <<<"$ids" || fail "the program opens #$section, which the manual lacks"
done

output=$("$java" -jar "$vnu" --Werror "$manual" 2>&1) || fail "the HTML checker: $output"
echo "the manual is valid and every section the program opens is there"
