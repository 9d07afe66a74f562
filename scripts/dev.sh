#!/usr/bin/env bash
# Builds Qelm and then starts it ("run") or runs every test ("test").
# Installs the Debian packages the build needs when they are missing.
# JOBS sets how many compilers and tests run at once (default: every processor); with CI=true
# every compiler warning fails the build.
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
source "$top/scripts/jobs.sh"

# Whether the program has a screen to show its windows on: a Wayland or X display that is
# running, or a platform the user chose for the toolkit.
has_display() {
  [ -n "${QT_QPA_PLATFORM:-}" ] && return 0
  if [ -n "${WAYLAND_DISPLAY:-}" ]; then
    case "$WAYLAND_DISPLAY" in
      /*) [ -S "$WAYLAND_DISPLAY" ] && return 0 ;;
      *) [ -S "${XDG_RUNTIME_DIR:-/nonexistent}/$WAYLAND_DISPLAY" ] && return 0 ;;
    esac
  fi
  if [ -n "${DISPLAY:-}" ]; then
    case "$DISPLAY" in
      :*)
        local number=${DISPLAY#:}
        [ -S "/tmp/.X11-unix/X${number%%.*}" ] && return 0
        ;;
      *) return 0 ;; # a display on another host or forwarded over ssh: the toolkit will tell
    esac
  fi
  return 1
}

# apt-get that waits while another install or update holds the package manager: apt waits for
# dpkg's locks itself, but not for the package lists' or the downloads' lock, so the command is
# tried again while one of those is held.
apt_get() {
  local output waited=0
  while :; do
    if output=$($sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 "$@" 2>&1); then
      [ -z "$output" ] || printf '%s\n' "$output"
      return 0
    fi
    if ! grep -q 'Could not get lock' <<<"$output" || [ "$waited" -ge 900 ]; then
      printf '%s\n' "$output" >&2
      return 1
    fi
    [ "$waited" -gt 0 ] || echo "Waiting for another package manager to finish..."
    sleep 5
    waited=$((waited + 5))
  done
}

if [ "$mode" = run ] && ! has_display; then
  cat >&2 <<'EOF'
Qelm shows windows and needs a graphical display, but none is running here: DISPLAY and
WAYLAND_DISPLAY name no display. Run this command in a terminal of your desktop session, or
log in with "ssh -X" from a machine that has a desktop, or set DISPLAY to a running X server.
The tests need no display: ./scripts/dev.sh test
EOF
  exit 1
fi

# dpkg-dev and file for cpack's Debian package; desktop-file-utils and appstream for the checks
# of the installed desktop entry and metadata; pkg-config and libzstd-dev for compressed saved
# scans; libxxhash-dev for the hashes of the files of equal contents; ncdu and gdu for the tests
# that open the scans they save.
packages=(cmake make g++ pkg-config qt6-base-dev qt6-translations-l10n libgtest-dev libzstd-dev
  libxxhash-dev fonts-ipafont-gothic fonts-ipafont-mincho dpkg-dev file desktop-file-utils appstream ncdu gdu)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi

werror=OFF
[ "${CI:-}" != true ] || werror=ON
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQELM_WERROR="$werror" >/dev/null
cmake --build "$build" -j"$jobs"

if [ "$mode" = test ]; then
  cd "$build"
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs"
else
  exec "$build/app/qelm"
fi
