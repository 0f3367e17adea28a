#!/usr/bin/env bash
# Installs the Debian packages the build needs; does nothing when all are there.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libjavascriptcoregtk-4.1-dev libcurl4-openssl-dev libboost-url1.81-dev
  nlohmann-json3-dev libplist-dev libcpp-httplib-dev libzxing-dev libstb-dev
  libpng-dev libjpeg62-turbo-dev
  libcairo2-dev libpango1.0-dev fonts-dejavu-core
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
# Everything this prints goes to standard error, apt's output too: standard output is the console's.
echo "setup: installing ${missing[*]}" >&2
if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing packages and not root; install them with apt-get: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q 1>&2
apt-get install -y -q --no-install-recommends "${missing[@]}" 1>&2
