#!/usr/bin/env bash
# Runs a Qt test program on a virtual X display with a window manager, as a
# technician's desktop has them: the xcb platform, windows activated and
# focus moved by the window manager and X, not by the offscreen platform.
#   on_desktop.sh PROGRAM [ARGUMENTS...]
set -euo pipefail
program="$1"
shift
for tool in Xvfb openbox; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: scripts/setup installs it" >&2; exit 1; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/kelt-desktop.XXXXXX")"
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody holds; two runs at once may pick the same one, so
# a server that does not come up is tried on the next number.
n=$((100 + $$ % 400))
for _ in $(seq 20); do
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.out" 2>&1 &
  server=$!
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
  done
  if [ -e "/tmp/.X11-unix/X$n" ] && kill -0 "$server" 2>/dev/null; then
    pids+=("$server")
    break
  fi
  kill "$server" 2>/dev/null || true
  n=$((n + 1))
done
[ ${#pids[@]} -eq 1 ] || { echo "no virtual display came up" >&2; cat "$work/xvfb.out" >&2; exit 1; }
export DISPLAY=":$n"

HOME="$work" openbox --sm-disable >"$work/openbox.out" 2>&1 &
pids+=($!)
# The window manager is up once it names itself on the root window.
if command -v xprop >/dev/null; then
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
else
  sleep 1
fi

QT_QPA_PLATFORM=xcb "$program" "$@"
