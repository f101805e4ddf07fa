# shellcheck shell=bash
# Sourced by the terminal's and the window's helpers alike.

# wait_until <seconds> <command...>: polls the command every 0.1 s.
wait_until() {
  local limit=$1
  shift
  local tries=$((limit * 10))
  while ((tries-- > 0)); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# wait_second <from> <to>: until the real clock's seconds are within them
# (a hold meant to cross a change of the minute starts there).
wait_second() {
  local second
  second=$(date +%-S)
  while ((second < $1 || second > $2)); do sleep 0.3; second=$(date +%-S); done
}
