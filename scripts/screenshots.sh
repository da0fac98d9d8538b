#!/usr/bin/env bash
# Takes the README's pictures of the forms under Xvfb: the program on its demo logger, after a
# retrieval, with the sample sensor catalogue. Writes docs/*-form.png.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${BUILD:-build/release}
cmake --build "$build" --target brevant_screenshots
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp data/sensor.ini "$work/"
cd "$work"
XDG_CONFIG_HOME="$work" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
  "$root/$build/tests/gui/app/brevant_screenshots" "$root/docs" "${@:-1 5 6 7}"
