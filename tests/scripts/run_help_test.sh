#!/usr/bin/env bash
# scripts/run --help only talks: it installs nothing, configures nothing,
# builds nothing and starts nothing. Every tool it could reach for is
# replaced by one that notes its call.
set -euo pipefail
root="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/kelt-run-help.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
for tool in cmake ninja make c++ g++ gcc ccache apt-get apt sudo dpkg-query Xvfb; do
  printf '#!/bin/sh\necho %s >> "%s/calls"\nexit 1\n' "$tool" "$work" > "$work/bin/$tool"
  chmod +x "$work/bin/$tool"
done

fail() { echo "FAIL: $*"; exit 1; }
for flag in --help -h; do
  status=0
  PATH="$work/bin:$PATH" KELT_RUN_BUILD_DIR="$work/build" "$root/scripts/run" "$flag" > "$work/out" 2>&1 || status=$?
  [ "$status" -eq 0 ] || { cat "$work/out"; fail "scripts/run $flag ended with $status"; }
  grep -q '^Uso: scripts/run' "$work/out" || { cat "$work/out"; fail "scripts/run $flag printed no usage"; }
  grep -q "$work/build" "$work/out" || fail "scripts/run $flag does not say where it builds"
  [ ! -e "$work/calls" ] || fail "scripts/run $flag called: $(tr '\n' ' ' < "$work/calls")"
  [ ! -e "$work/build" ] || fail "scripts/run $flag made its build folder"
done
echo "scripts/run --help printed its usage and touched nothing"
