#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Works as root or as a user with sudo; runs apt-get update at most once.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config make
  libgtest-dev libgmock-dev libbenchmark-dev
  libpugixml-dev
  libgmp-dev libmpfr-dev
  bc python3 locales
  # yardsticks of bench/compare.sh, beside bc, and its CPU count of whole process trees
  pari-gp linux-perf
  # The desktop program, its offscreen tests and the screenshots of the real window.
  qt6-base-dev fonts-dejavu-core xvfb xauth
  # pdftotext and pdftoppm: the printing tests read their PDF files back, the screenshots show a print.
  poppler-utils
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    as_root=()
  elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
  else
    echo "Missing packages: ${missing[*]}; run as root or install sudo." >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The locale tests run once under a German locale (comma as decimal point).
if command -v locale >/dev/null 2>&1 && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  if [ "$(id -u)" -eq 0 ]; then as_root=(); elif command -v sudo >/dev/null 2>&1; then as_root=(sudo); else as_root=(false); fi
  if [ -f /etc/locale.gen ] && "${as_root[@]}" true 2>/dev/null; then
    "${as_root[@]}" sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
    "${as_root[@]}" locale-gen >/dev/null || echo "note: could not generate de_DE.UTF-8; locale tests will be skipped" >&2
  fi
fi
