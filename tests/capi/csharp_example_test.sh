#!/usr/bin/env bash
# The C# example, compiled with Mono's compiler and run with Mono against
# libkelt.so and the printer emulator: P/Invoke as a .NET program does it.
#   csharp_example_test.sh MCS MONO EXAMPLE.cs LIBKELT_DIR KELT_SIM LOGO.bmp
set -euo pipefail
mcs="$1" mono="$2" example="$3" libdir="$4" sim="$5" logo="$6"
work="$(mktemp -d)"
sim_pid=""
cleanup() { [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

"$mcs" -nologo -out:"$work/KeltTicket.exe" "$example"
"$sim" --baud 115200 --pace --link "$work/impresora" --paper "$work/papel.txt" >"$work/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do [ -e "$work/impresora" ] && break; sleep 0.05; done

out="$(LD_LIBRARY_PATH="$libdir" timeout 120 "$mono" "$work/KeltTicket.exe" "$work/impresora" 115200 "$logo")"
echo "$out"
grep -qx "encabezado: Panadería Ñandú" <<<"$out"
grep -qx "logo: 12 bloques" <<<"$out"
grep -q "Medialunas de manteca" "$work/papel.txt"
echo "1 passed, 0 failed"
