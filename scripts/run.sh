#!/usr/bin/env bash
# `make run`: opens the desktop program on the default case when there is a
# display; without one (a remote shell, CI) computes the default case with
# the command line, draws its x-y view into a PNG and says where both are.
set -euo pipefail
build="${1:-build}"

has_display() {
  [ -n "${WAYLAND_DISPLAY:-}" ] && return 0
  [ -n "${DISPLAY:-}" ] || return 1
  # A DISPLAY left over from a closed session must not hang or fail the run.
  if command -v xdpyinfo >/dev/null 2>&1; then
    xdpyinfo >/dev/null 2>&1
  else
    return 0
  fi
}

if has_display && [ -x "$build/tallowmere" ]; then
  echo "Opening $build/tallowmere (the default case; Calculate computes it)"
  exec "$build/tallowmere"
fi

cli="$build/tallowmere-cli"
out="$build/default-case"
mkdir -p "$out"
case_file="$out/default.tmcase"
image="$out/default-xy.png"
echo "No display: computing the default case with $cli"
rm -f "$case_file" "$image"
"$cli" run --out "$case_file"
if "$cli" render --help >/dev/null 2>&1; then  # a build without Qt has no render
  "$cli" render "$case_file" --plane xy --out "$image"
  echo "The x-y view of the default case:  $image"
else
  echo "(this build has no render command: no image drawn)"
fi
echo "The default case with its field:    $case_file"
echo "Open it later with:  $build/tallowmere $case_file"
