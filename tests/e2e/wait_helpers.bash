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
