#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Lurvik needs; safe to run again.
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config dpkg-dev
  libxcb1-dev libicu-dev nlohmann-json3-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libx11-dev
  libayatana-appindicator3-dev libayatana-appindicator3-1
  # tests
  libgtest-dev libgmock-dev googletest
  xvfb xauth openbox dwm x11-utils x11-xserver-utils xdotool wmctrl xterm x11-apps xcompmgr
  # a GTK application that names its desktop entry, beside a settings entry sharing its executable
  mousepad
  dbus dbus-x11 libglib2.0-bin webkit2gtk-driver
  # the window managers people run, checked one by one (marco and muffin need their settings schemas)
  xfwm4 kwin-x11 mutter muffin cinnamon-settings-daemon marco mate-settings-daemon-common
  icewm fluxbox i3-wm awesome
  imagemagick desktop-file-utils appstream file
  python3 python3-gi gir1.2-glib-2.0
  # KDE Plasma's Wayland session, headless (its kglobalaccel inside KWin), with native Wayland clients of
  # three toolkits, X11 ones on XWayland, and keys pressed through KWin's fake-input protocol
  kwin-wayland xwayland plasma-wayland-protocols libwayland-dev libwayland-bin
  qmlscene qml-module-qtquick2 qml-module-qtquick-window2 qtwayland5 weston
  # a wlroots compositor, headless, started as an unprivileged user (setpriv)
  sway util-linux
  # a CJK font, for the program's Chinese texts in `make run`'s screenshot and the tests
  fonts-wqy-microhei
  # benchmarks (MiniBrowser comes with libwebkit2gtk-4.1-0)
  gdb
)

# The page is built with Node.js; whatever node is already there is used, Debian's otherwise.
node_packages=(nodejs npm)

# `--list`: the packages, one a line, for the test that checks every started program is covered.
if [ "${1:-}" = --list ]; then
  printf '%s\n' "${packages[@]}" "${node_packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
