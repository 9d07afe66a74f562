#!/usr/bin/env bash
# Builds Qelm and then starts it ("run") or runs every test ("test").
# Installs the Debian packages the build needs when they are missing.
set -euo pipefail

mode=${1:-}
case "$mode" in
  run | test) ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac

top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"

# dpkg-dev and file for cpack's Debian package; desktop-file-utils and appstream for the checks
# of the installed desktop entry and metadata.
packages=(cmake make g++ qt6-base-dev qt6-translations-l10n libgtest-dev fonts-ipafont-gothic
  fonts-ipafont-mincho dpkg-dev file desktop-file-utils appstream)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)"

if [ "$mode" = test ]; then
  cd "$build"
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
else
  exec "$build/app/qelm"
fi
