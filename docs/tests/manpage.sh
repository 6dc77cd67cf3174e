#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The manual page renders without a single warning from mandoc's linter, from groff at its
# strictest, and through man(1) itself, and holds every section a reader looks for.
set -eu
page=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

lint=$(mandoc -T lint "$page" 2>&1) || fail "mandoc -T lint: $lint"
[ -z "$lint" ] || fail "mandoc -T lint: $lint"

warnings=$(groff -ww -man -Tutf8 -z "$page" 2>&1)
[ -z "$warnings" ] || fail "groff -ww: $warnings"

errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
rendered=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>"$errors")
warnings=$(cat "$errors")
[ -z "$warnings" ] || fail "man -l: $warnings"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES SIGNALS "EXIT STATUS"; do
  printf '%s\n' "$rendered" | grep -q "^$section\$" || fail "no section $section"
done
for word in --help --version Inkwick.dat Inkwick.htm Inkwick.lock SIGTERM; do
  printf '%s\n' "$rendered" | grep -q -- "$word" || fail "the page does not mention $word"
done
echo "the manual page renders cleanly"
