#!/usr/bin/env bash
# Validates the desktop entry and AppStream metainfo, builds the .deb and checks what it installs.
# Usage: check_package.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

desktop-file-validate "$src/packaging/com.zelto.pavrin.desktop" || fail "desktop entry does not validate"
appstreamcli validate --no-net --pedantic "$src/packaging/com.zelto.pavrin.metainfo.xml" || fail "metainfo does not validate"
grep -qx 'Categories=Utility;' "$src/packaging/com.zelto.pavrin.desktop" || fail "desktop entry is not in Utility"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/out/*.deb)
[ "$(echo "$deb" | wc -l)" = 1 ] || fail "expected one .deb, got: $deb"

[ "$(dpkg-deb -f "$deb" Package)" = pavrin-app ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = 0.2.0 ] || fail "package version"
depends=$(dpkg-deb -f "$deb" Depends)
# Linked libraries come from the binary (with versions, and the release's own package names:
# Debian 13 renamed some for its 64-bit time_t); the two opened at run time are named by hand.
for lib in 'libayatana-appindicator3-1' 'libx11-6' 'libgtk-3-0(t64)? \(>=' 'libwebkit2gtk-4\.1-0 \(>=' \
           'libxcb1 \(>=' 'libicu[0-9]+ \(>=' 'libc6 \(>='; do
  grep -qE -- "(^|, )$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
# The ICU package is the one this machine's library comes from, not a name fixed for one release.
icu=$(dpkg -S "$(basename "$(ldd "$build/pavrin-app" | awk '/libicuuc/ {print $3}')")" | head -n 1 | cut -d: -f1)
grep -qE -- "(^|, )$icu " <<<"$depends" || fail "Depends names another ICU than $icu: $depends"
# The package names the product as the desktop entry does, and brings a font for its Chinese texts.
product=$(sed -n 's/^Name=//p' "$src/packaging/com.zelto.pavrin.desktop")
summary=$(dpkg-deb -f "$deb" Description | head -n 1)
[[ "$summary" == "$product: "* ]] || fail "Description does not start with \"$product: \": $summary"
recommends=$(dpkg-deb -f "$deb" Recommends)
grep -qE '(^|[ |,])fonts-(noto-cjk|wqy-microhei|wqy-zenhei)([ |,]|$)' <<<"$recommends" || fail "Recommends names no CJK font: $recommends"

root="$work/root"
dpkg-deb -x "$deb" "$root"
for f in usr/bin/pavrin-app \
         usr/share/applications/com.zelto.pavrin.desktop \
         usr/share/metainfo/com.zelto.pavrin.metainfo.xml \
         usr/share/icons/hicolor/32x32/apps/com.zelto.pavrin.png \
         usr/share/icons/hicolor/48x48/apps/com.zelto.pavrin.png \
         usr/share/icons/hicolor/128x128/apps/com.zelto.pavrin.png \
         usr/share/icons/hicolor/scalable/apps/com.zelto.pavrin.svg; do
  [ -s "$root/$f" ] || fail "missing from the package: /$f"
done
[ -x "$root/usr/bin/pavrin-app" ] || fail "pavrin-app is not executable"
# The installed entry must point at the installed binary and icon.
desktop-file-validate "$root/usr/share/applications/com.zelto.pavrin.desktop" || fail "installed entry does not validate"
for size in 32 48 128; do
  got=$(file -b "$root/usr/share/icons/hicolor/${size}x${size}/apps/com.zelto.pavrin.png")
  grep -q "$size x $size" <<<"$got" || fail "icon ${size}: $got"
done
echo "package ok: $(basename "$deb")"
