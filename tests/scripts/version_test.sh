#!/usr/bin/env bash
# Each program answers --version with its name and the project's version, at
# once and with nothing else to do: no display, no printer, no settings.
# Arguments: the project's version, then NAME=PROGRAM pairs.
set -euo pipefail
version="$1"
shift
work="$(mktemp -d "${TMPDIR:-/tmp}/kelt-version.XXXXXX")"
trap 'rm -rf "$work"' EXIT
failed=0
for pair in "$@"; do
  name="${pair%%=*}"
  program="${pair#*=}"
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work" XDG_CONFIG_HOME="$work/config" \
    timeout 20 "$program" --version > "$work/out" 2> "$work/err" || status=$?
  out="$(cat "$work/out")"
  if [ "$status" -ne 0 ]; then
    echo "FAIL: $name --version ended with $status: $(cat "$work/err")"
    failed=1
  elif ! [[ "$out" =~ ^$name\ $version(\.[0-9]+)*$ ]]; then
    echo "FAIL: $name --version printed \"$out\", not \"$name $version\""
    failed=1
  elif [ -s "$work/err" ]; then
    echo "FAIL: $name --version wrote on its error output: $(cat "$work/err")"
    failed=1
  else
    echo "$out"
  fi
done
exit "$failed"
