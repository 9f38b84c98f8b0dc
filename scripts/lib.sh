# Shared by the scripts: installs the Debian packages a command needs.
# ensure_packages PKG...: installs those not yet installed, via sudo when not root.
ensure_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The packages every build needs: the toolchain, Qt, and what the program uses at
# run time (the font its layout was drawn for, Qt's Japanese translation; for the
# sync program the keyring library and Qt SQL's SQLite driver).
BUILD_PACKAGES=(cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libical-dev libxcb1-dev fonts-ipafont-gothic
                qt6-translations-l10n
                qtkeychain-qt6-dev libqt6sql6-sqlite)

# What the test suite runs besides the program: the validators of the installed
# launcher entry, metainfo and manual pages (man-db), the programs that read
# its iCalendar files, the second list of Japan's holidays and the ephemeris
# its equinox days are checked against, for the logout test an X server (Xvfb)
# and the session management libraries its session manager is built on, and a
# session bus (dbus-daemon) for the desktop notification of a missing XWayland;
# for the sync tests two calendar servers, a second client, htpasswd for
# Radicale's password file, openssl for certificates, and GNOME's keyring on a
# session bus (gdbus to wait for it); for the window's move, a window manager
# that moves windows itself (openbox) and xdotool to drive the pointer; Qt's
# private headers, for the accessibility tests to switch accessibility on; the
# AT-SPI bus and pyatspi, to read the window as a screen reader does, on a clock
# set by faketime; Google Benchmark, so that the benchmarks are built with the
# tests (never run by them) and cannot break unseen.
TEST_PACKAGES=(libbenchmark-dev desktop-file-utils appstream man-db dbus-daemon python3-icalendar
               python3-recurring-ical-events calcurse
               python3-holidays python3-ephem xvfb libx11-dev libsm-dev libice-dev
               radicale xandikos python3-caldav apache2-utils openssl gnome-keyring libglib2.0-bin
               openbox xdotool qt6-base-private-dev at-spi2-core python3-pyatspi faketime)

# What CPack's DEB generator calls: dpkg-shlibdeps (dpkg-dev) and file; and
# lintian, which checks the package it makes.
PACKAGE_PACKAGES=(dpkg-dev fakeroot file lintian)
