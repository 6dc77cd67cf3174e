#!/bin/bash
# Start-up time: from launch until the main window is first exposed, as the program itself
# reports it with INKWICK_STARTUP_PROBE set (it closes right after). The best of five runs
# must stay within 300 ms.
source "$(dirname "$0")/lib.sh"
start_x
mkdir -p "$BLOG" "$(dirname "$DAT")"
printf '{"blog": "%s", "shortdate": "20261201"}' "$BLOG" > "$DAT"
mkdir -p "$(dirname "$HTM")" && echo "an entry under way" > "$HTM"
best=
for run in 1 2 3 4 5; do
  out=$(INKWICK_STARTUP_PROBE=1 timeout 20 "$PROGRAM" 2>/dev/null | grep 'shown after')
  ms=$(echo "$out" | sed 's/.* after \([0-9]*\) ms/\1/')
  echo "run $run: $ms ms"
  if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
done
echo "best: $best ms"
[ "$best" -le 300 ] || fail "the main window took $best ms to show"
