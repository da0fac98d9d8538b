#!/usr/bin/env bash
# Builds the Debian package from the plain build (build/release, or $BUILD), checks it with
# lintian, installs it on this machine (as root, or through sudo) and runs the programs from
# their installed paths: a new setup file, a retrieval from the installed simulator, the desktop
# program offscreen on its demo logger. The package stays installed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

build=${BUILD:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if grep -q '^BREVANT_SANITIZE:STRING=.' "$build/CMakeCache.txt"; then
  echo "$build is a sanitizer build; the package is made from a plain one." >&2
  exit 1
fi
# cpack builds nothing itself: the programs and the compressed pages must be up to date.
cmake --build "$build" -j "${JOBS:-$(nproc)}" \
  --target brevantsetup brevantsetup-cli brevantsetup-loggersim brevant_package_files

fail() { echo "package.sh: $*" >&2; exit 1; }

# The version is the project's; the changelog and the AppStream release must name it too.
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[ -n "$version" ] || fail "no package version in $build/CPackConfig.cmake"
head -1 packaging/changelog | grep -q "^brevantsetup ($version) " ||
  fail "packaging/changelog does not begin with version $version"
grep -q "<release version=\"$version\"" packaging/org.brevant.brevantsetup.metainfo.xml ||
  fail "the AppStream metadata has no release $version"

rm -f "$build"/brevantsetup_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(cd "$build" && echo "$PWD"/brevantsetup_"$version"_*.deb)
[ -f "$deb" ] || fail "cpack made no $build/brevantsetup_${version}_*.deb"
echo "Built $deb"
dpkg-deb --field "$deb" Depends | grep -q 'libqt6widgets6' ||
  fail "the package does not declare its Qt dependencies: $(dpkg-deb --field "$deb" Depends)"

# Errors fail the run; warnings are shown.
lintian --fail-on error "$deb" 2> >(grep -v 'running with root privileges' >&2)
echo "lintian: no error"

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
# --reinstall: a package of the same version built before must not stay in place.
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --reinstall \
  "$deb" >/dev/null

for file in /usr/bin/brevantsetup /usr/bin/brevantsetup-cli /usr/bin/brevantsetup-loggersim \
    /usr/share/applications/brevantsetup.desktop \
    /usr/share/icons/hicolor/scalable/apps/brevantsetup.svg \
    /usr/share/metainfo/org.brevant.brevantsetup.metainfo.xml \
    /usr/share/man/man1/brevantsetup.1.gz /usr/share/man/man1/brevantsetup-cli.1.gz \
    /usr/share/man/man1/brevantsetup-loggersim.1.gz /usr/share/brevantsetup/sensor.ini \
    /usr/share/doc/brevantsetup/copyright /usr/share/doc/brevantsetup/changelog.gz; do
  [ -s "$file" ] || fail "$file is not installed"
done
desktop-file-validate /usr/share/applications/brevantsetup.desktop
appstreamcli validate --no-net /usr/share/metainfo/org.brevant.brevantsetup.metainfo.xml >/dev/null
for page in /usr/share/man/man1/brevantsetup*.1.gz; do
  zcat "$page" | groff -man -Tutf8 -ww -z 2>&1 | { ! grep .; } || fail "$page has roff warnings"
done

# The programs run in a throwaway folder with a throwaway home, so the sensor catalogue can only
# be the installed one, and touch no serial device of this machine.
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/home" "$work/runtime"
cd "$work"
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime BREVANTSETUP_PORTMAP=default=off
unset XDG_CONFIG_HOME XDG_DATA_HOME

/usr/bin/brevantsetup-cli new -o new.txt
[ "$(wc -l <new.txt)" -eq 171 ] || fail "new.txt has $(wc -l <new.txt) lines, not 171"
[ "$(grep -c $'\r$' new.txt)" -eq 171 ] || fail "new.txt's lines do not all end in CR LF"
# A new setup file holds the PIN and passwords: its owner's alone.
[ "$(stat -c %a new.txt)" = 600 ] || fail "new.txt is mode $(stat -c %a new.txt), not 600"
/usr/bin/brevantsetup-cli new --verbose -o verbose.txt 2>verbose.log
grep -q "sensor catalogue /usr/share/brevantsetup/sensor.ini (24 sensors)" verbose.log ||
  fail "new --verbose did not read the installed catalogue: $(cat verbose.log)"
echo "brevantsetup-cli new: a setup file of 171 lines, mode 600, the installed sensor catalogue"

/usr/bin/brevantsetup-loggersim --help | grep -q '^Usage: brevantsetup-loggersim' ||
  fail "brevantsetup-loggersim --help printed no usage"
/usr/bin/brevantsetup-loggersim --com COM250 >sim.log 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q '^BREVANTSETUP_PORTMAP=' sim.log && break; sleep 0.05; done
eval "export $(grep '^BREVANTSETUP_PORTMAP=' sim.log)" || fail "the simulator did not start"
/usr/bin/brevantsetup-cli retrieve --port COM250 -o retrieved.txt
grep -q $'^Name .*\r$' retrieved.txt || fail "the retrieval saved no station name"
kill "${pids[0]}"
export BREVANTSETUP_PORTMAP=default=off
echo "brevantsetup-loggersim and brevantsetup-cli retrieve: the simulated logger's configuration"

export QT_QPA_PLATFORM=offscreen
# --version answers without a display.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM /usr/bin/brevantsetup --version |
  grep -q "^BrevantSetup $version$" || fail "brevantsetup --version"
/usr/bin/brevantsetup --demo >desktop.log 2>&1 &
pids+=($!)
sleep 4
kill -0 "${pids[1]}" 2>/dev/null || fail "brevantsetup --demo ended: $(cat desktop.log)"
kill -TERM "${pids[1]}"
status=0
wait "${pids[1]}" || status=$?
# 143: ended by the signal, as a program without a SIGTERM handler is.
[ "$status" -eq 0 ] || [ "$status" -eq 143 ] || fail "brevantsetup --demo exited with $status"
echo "brevantsetup --demo: ran offscreen from /usr/bin and ended on SIGTERM"
echo "Package $(basename "$deb") built, checked, installed and run."
