#!/usr/bin/env bash
# A word a program does not know is a usage error in all three: exit 64, the
# word named in Spanish on the error output, nothing started (no display, no
# printer, no settings needed). Qt's own options still reach Qt.
# Arguments: NAME=PROGRAM pairs for kelt, kelt-cli and kelt-sim.
set -euo pipefail
declare -A program
for pair in "$@"; do program["${pair%%=*}"]="${pair#*=}"; done
work="$(mktemp -d "${TMPDIR:-/tmp}/kelt-usage.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# status | program | what stderr says | arguments (tab-separated)
cases=(
  "64|kelt|opción desconocida «--bogus»|--bogus"
  "64|kelt|opción desconocida «-bogus»|-bogus"
  "64|kelt|a -platform le falta su valor|-platform"
  "64|kelt|argumento inesperado «ticket.xml»|--state-folder	ticket.xml"
  "0|kelt||-platform	offscreen	--style=Fusion	--version"
  "64|kelt-cli|opción desconocida «--bogus»; se aceptan las opciones|--bogus"
  "64|kelt-cli|subcomando desconocido «bogus»; los subcomandos son status,|bogus"
  "64|kelt-cli|subcomando desconocido «foo» para sample|sample	foo"
  "64|kelt-sim|argumento desconocido «--bogus»|--bogus"
)
failed=0
for line in "${cases[@]}"; do
  IFS='|' read -r want name says args <<<"$line"
  [ -n "${program[$name]:-}" ] || continue
  IFS=$'\t' read -r -a argv <<<"$args"
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work" XDG_CONFIG_HOME="$work/config" \
    XDG_STATE_HOME="$work/state" timeout 20 "${program[$name]}" "${argv[@]}" >"$work/out" 2>"$work/err" </dev/null ||
    status=$?
  if [ "$status" -ne "$want" ]; then
    echo "FAIL: $name ${argv[*]} ended with $status, not $want: $(cat "$work/err")"
    failed=1
  elif [ -n "$says" ] && ! grep -qF -- "$says" "$work/err"; then
    echo "FAIL: $name ${argv[*]} did not say \"$says\": $(cat "$work/err")"
    failed=1
  elif [ "$want" -ne 0 ] && [ -s "$work/out" ]; then
    echo "FAIL: $name ${argv[*]} wrote on its standard output: $(cat "$work/out")"
    failed=1
  else
    echo "ok: $name ${argv[*]} -> $status"
  fi
done
exit "$failed"
