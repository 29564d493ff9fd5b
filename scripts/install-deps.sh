#!/usr/bin/env bash
# Installs the Debian packages Tamsik needs that this machine lacks: `build` for building and
# running the program, `test` for the tests and benchmarks as well. Installs nothing when all
# are there.
set -euo pipefail

build_packages=(build-essential cmake ninja-build pkg-config qt6-base-dev libgl-dev libxml2-dev
                qt6-webengine-dev qt6-svg-dev qt6-multimedia-dev libcurl4-openssl-dev ca-certificates
                fonts-dejavu-core zlib1g-dev qt6-translations-l10n)
test_packages=(googletest libgtest-dev libbenchmark-dev libssl-dev tzdata clang-format
               libcpp-httplib-dev python3-aiosmtpd xvfb xdotool trayer openbox x11-utils imagemagick
               dbus-daemon
               # The FreshRSS server of the synchronisation tests (tests/sync/ui) runs on PHP; its
               # script checks its start-up with curl.
               php8.2-cli php8.2-sqlite3 php8.2-curl php8.2-xml php8.2-mbstring php8.2-intl php8.2-gmp
               php8.2-zip curl)

case "${1:-build}" in
  build) wanted=("${build_packages[@]}") ;;
  test) wanted=("${build_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [build|test]" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  if [ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" != "installed" ]; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
