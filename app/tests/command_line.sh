#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program's command line answered without a display: no DISPLAY, no Wayland, and a Qt
# platform plugin that cannot be found. Help and the version exit 0 with their text; a wrong
# command line exits 2 with a short usage on the error output.
set -uo pipefail
PROGRAM=$1
VERSION=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs the program with the given environment setting and arguments; sets OUT, ERR, STATUS.
run() {
  local platform=$1; shift
  env -u DISPLAY -u WAYLAND_DISPLAY HOME="$WORK" XDG_CONFIG_HOME="$WORK/config" \
    XDG_STATE_HOME="$WORK/state" $platform "$PROGRAM" "$@" >"$WORK/out" 2>"$WORK/err"
  STATUS=$?
  OUT=$(cat "$WORK/out")
  ERR=$(cat "$WORK/err")
}

for platform in "QT_QPA_PLATFORM=" "QT_QPA_PLATFORM=nothing QT_QPA_PLATFORM_PLUGIN_PATH=$WORK/none"; do
  for arg in --help -h; do
    run "$platform" "$arg"
    [ "$STATUS" -eq 0 ] || fail "$arg with $platform exited $STATUS: $ERR"
    [[ "$OUT" == "Usage: inkwick "* ]] || fail "$arg printed: $OUT"
    [[ "$OUT" == *"--version"* && "$OUT" == *"Inkwick.dat"* ]] || fail "$arg lacks options or files"
    [ -z "$ERR" ] || fail "$arg wrote to the error output: $ERR"
  done
  for arg in --version -v; do
    run "$platform" "$arg"
    [ "$STATUS" -eq 0 ] || fail "$arg with $platform exited $STATUS: $ERR"
    [ "$(head -n1 <<<"$OUT")" = "inkwick $VERSION" ] || fail "$arg printed: $OUT"
    [ -z "$ERR" ] || fail "$arg wrote to the error output: $ERR"
  done
done

# Wrong command lines: the reason and the usage go to the error output, nothing to the output.
while IFS='|' read -r args reason; do
  # shellcheck disable=SC2086 # the cases are split into words on purpose
  run "QT_QPA_PLATFORM=" $args
  [ "$STATUS" -eq 2 ] || fail "'$args' exited $STATUS"
  [ -z "$OUT" ] || fail "'$args' wrote to the output: $OUT"
  [[ "$ERR" == "inkwick: $reason"$'\n'"Usage: inkwick "* ]] || fail "'$args' said: $ERR"
done <<'CASES'
--frobnicate|unknown option '--frobnicate'
-x|unknown option '-x'
notes.htm|unexpected argument 'notes.htm'
-platform|option '-platform' needs a value
CASES

# Nothing was made in the home folder: no settings folder, no lock.
[ -z "$(ls -A "$WORK" | grep -v -e '^out$' -e '^err$')" ] || fail "the program made files: $(ls -A "$WORK")"

# A help text that cannot be written is a failure, not a silent success.
if [ -w /dev/full ]; then
  env -u DISPLAY QT_QPA_PLATFORM= "$PROGRAM" --help >/dev/full 2>/dev/null
  [ $? -ne 0 ] || fail "--help into a full disk exited 0"
fi
echo "the command line is answered without a display"
