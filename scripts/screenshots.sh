#!/usr/bin/env bash
# Takes the README's pictures of the forms under Xvfb: the program on its demo logger, after a
# retrieval, with the sample sensor catalogue. Writes docs/*-form.png (and, without form numbers,
# docs/analog-form-scrolled.png and docs/outputs-form-wide.png), docs/pccom-*.png,
# docs/live-view*.png, docs/compare.png, docs/verify.png, docs/stopped-send*.png, and the help
# pictures (docs/tooltip.png, search.png, reference.png, changed.png, send-phase.png, and each again as
# *-1920x1080.png), docs/network-ports.png, and docs/configuration-sheet.png (needs ghostscript).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${BUILD:-build/release}
cmake --build "$build" --target brevant_screenshots brevant_liveview_screenshot \
  brevant_checkedsend_screenshot brevant_help_screenshot brevant_networkports_screenshot
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp data/sensor.ini "$work/"
forms=("$@")
((${#forms[@]})) || forms=(1 5 6 7)
cd "$work"
# Settings and the backups a send takes stay in the throwaway folder.
export XDG_CONFIG_HOME="$work" XDG_DATA_HOME="$work/data"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
  "$root/$build/tests/gui/app/brevant_screenshots" "$root/docs" "${forms[@]}"
if (($# == 0)); then
  # A laptop's screen: the analog form scrolled to its last row, its headings held at the top.
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x600x24" \
    "$root/$build/tests/gui/app/brevant_screenshots" "$root/docs" --fill-screen 1s
  # A large monitor, the window maximised: the outputs beside the polynomials, PC COM beside both.
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1920x1080x24" \
    "$root/$build/tests/gui/app/brevant_screenshots" "$root/docs" --fill-screen --suffix=-wide 5
fi
# The PC COM group at one place on a narrow form, a wide one and a short one, in the window as
# it starts: docs/pccom-analog.png, pccom-output.png and pccom-modem.png.
mkdir "$work/pccom"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x600x24" \
  "$root/$build/tests/gui/app/brevant_screenshots" "$work/pccom" 1 5 8
cp "$work/pccom/analog-form.png" "$root/docs/pccom-analog.png"
cp "$work/pccom/outputs-form.png" "$root/docs/pccom-output.png"
cp "$work/pccom/modem-form.png" "$root/docs/pccom-modem.png"
# The live view reading from the demo logger, with its plot on two scales (about a minute
# each: 30 rows), on a small screen and on a large one.
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x600x24" \
  "$root/$build/tests/gui/live/brevant_liveview_screenshot" "$root/docs/live-view.png"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1920x1080x24" \
  "$root/$build/tests/gui/live/brevant_liveview_screenshot" "$root/docs/live-view-1920x1080.png"
# The comparison with the logger, a send's verdict and a stopped send's box; the whole screen is
# grabbed, so it is the window's size.
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x600x24" \
  "$root/$build/tests/gui/app/brevant_checkedsend_screenshot" "$root/docs"
# A field's tooltip, the search box, the settings reference, the changes marked and a send
# under way, on a laptop's screen and on a large one.
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x600x24" \
  "$root/$build/tests/gui/app/brevant_help_screenshot" "$root/docs"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1920x1080x24" \
  "$root/$build/tests/gui/app/brevant_help_screenshot" "$root/docs" -1920x1080
# Logger > Network Ports with two device servers' loggers, beside the PC COM group.
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x600x24" \
  "$root/$build/tests/gui/app/brevant_networkports_screenshot" "$root/docs/network-ports.png"
# The first page of the configuration sheet of a station's setup file, as the logger reported it.
{ cat "$root/tests/fixtures/station.txt"; printf 'SN 12340301\r\nVersion 2.14\r\nPassword s3cret\r\n'; } \
  >"$work/station.txt"
cmake --build "$root/$build" --target brevantsetup-cli
"$root/$build/cli/brevantsetup-cli" report "$work/station.txt" -o "$work/sheet.pdf"
gs -q -sDEVICE=png16m -r96 -dFirstPage=1 -dLastPage=1 -o "$root/docs/configuration-sheet.png" \
  "$work/sheet.pdf"
