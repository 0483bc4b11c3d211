#!/usr/bin/env bash
# One game per game directory: while a game runs, a second program started
# in the same directory says in its first line that another Ravelin holds
# it and stops at once with a non-zero status, leaving the first one's log
# and settings alone. The first then quits normally.
#   bash second_instance.sh GAME_DIR
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/gamerun.sh"
gamerun_setup second_instance "${1:?game directory}"
gamerun_start
wait_log "Finished loading resource group RTShaderSystemMaterialsGroup" 240 || fail "no main menu"
lines_before="$(wc -l < "$log")"

cd "$work"
second_out="$(timeout 60 ./ravelin 2>&1)"; second_code=$?
[ "$second_code" -ne 0 ] && [ "$second_code" -lt 124 ] || fail "second program: exit code $second_code"
head -1 <<< "$second_out" | grep -q "another Ravelin is already running" ||
    fail "second program's first line: $(head -1 <<< "$second_out")"
kill -0 "$game_pid" 2>/dev/null || fail "the first program ended"
[ "$(wc -l < "$log")" -ge "$lines_before" ] || fail "the first program's log was overwritten"
grep -q "Finished loading resource group RTShaderSystemMaterialsGroup" "$log" || fail "the first program's log was overwritten"

click_until_exit 640 431 60 || fail "the first program is still running after the clicks"
[ "$exit_code" -eq 0 ] || fail "first program: exit code $exit_code"
say "ok"
