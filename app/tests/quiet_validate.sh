#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a validator and fails on any complaint, not only on errors: the validators pass files
# with warnings and hints, which a packager's checks would still report.
#   quiet_validate.sh VALIDATOR [ARGUMENTS...] FILE
output=$("$@" 2>&1)
status=$?
printf '%s\n' "$output"
[ "$status" -eq 0 ] || exit 1
# appstreamcli marks its complaints E:, W: and I:; desktop-file-validate says nothing when
# content.
if printf '%s\n' "$output" | grep -Eq '^(E|W|I):|(error|warning|hint):'; then
  echo "FAIL: the validator complained" >&2
  exit 1
fi
