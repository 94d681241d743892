#!/usr/bin/env bash
# Builds the Debian package from a finished build folder, checks it with
# lintian, unpacks it into a temporary root and runs both programs from there
# on a fresh home folder, as a new user of the installed package would.
#   check-package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$tmp/out" >/dev/null
deb=$(ls "$tmp"/out/zeltran_*_*.deb)
echo "built $(basename "$deb")"
case "$(basename "$deb")" in
  zeltran_*_"$(dpkg --print-architecture)".deb) ;;
  *) echo "unexpected package name $(basename "$deb")"; exit 1 ;;
esac
lintian --fail-on error --suppress-tags-from-file "$src/packaging/lintian-overrides" "$deb"

# Its stated dependencies name the Qt libraries, both data base drivers and
# the fonts.
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6core6 libqt6widgets6 libqt6sql6-sqlite libqt6sql6-psql fonts-liberation fonts-dejavu-core; do
  grep -q "$d" <<<"$depends" || { echo "Depends lacks $d: $depends"; exit 1; }
done

root=$tmp/root
dpkg-deb -x "$deb" "$root"
for f in usr/bin/zeltran usr/bin/zeltran-cli usr/share/zeltran/Session.ini \
         usr/share/zeltran/Help/General.hlp usr/share/applications/org.zeltran.Zeltran.desktop \
         usr/share/metainfo/org.zeltran.Zeltran.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/zeltran.svg usr/share/icons/hicolor/48x48/apps/zeltran.png \
         usr/share/man/man1/zeltran.1.gz usr/share/man/man1/zeltran-cli.1.gz \
         usr/share/doc/zeltran/copyright usr/share/doc/zeltran/README.md; do
  [ -e "$root/$f" ] || { echo "missing in the package: $f"; exit 1; }
done
desktop-file-validate "$root/usr/share/applications/org.zeltran.Zeltran.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.zeltran.Zeltran.metainfo.xml"

# A fresh home: the first run makes the working folder from the shipped files.
home=$tmp/home
mkdir -p "$home"
export HOME=$home
unset XDG_DATA_HOME
(cd "$tmp" && "$root/usr/bin/zeltran-cli" simulate --protocol all --seed 1 >"$tmp/sim.txt")
grep -q "Score: " "$tmp/sim.txt" || { echo "simulate printed no score"; exit 1; }
work=$home/.local/share/zeltran
for f in Session.ini Stimuli.ini Aliases.ini 32@8x4.grd Help/General.hlp MySine.wav; do
  [ -f "$work/$f" ] || { echo "the first run did not make $work/$f"; exit 1; }
done
# A second run keeps what the user changed.
echo "Study=Study.sqlite" >>"$work/Aliases.ini"
rm "$work/Stimuli.ini"
"$root/usr/bin/zeltran-cli" simulate --protocol global --seed 2 >/dev/null
grep -q "^Study=Study.sqlite" "$work/Aliases.ini" || { echo "the user's Aliases.ini was overwritten"; exit 1; }
[ -f "$work/Stimuli.ini" ] || { echo "a missing shipped file was not added"; exit 1; }

QT_QPA_PLATFORM=offscreen "$root/usr/bin/zeltran" --version | grep -q "^zeltran [0-9]"
QT_QPA_PLATFORM=offscreen "$root/usr/bin/zeltran" --help | grep -q "$work"
echo "package checked"
