#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs the Debian packages that building and testing rtplan needs, when they are missing.
# Extra package names given as arguments are installed too. Does nothing when all are present.
set -euo pipefail

packages=(cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev
          libssl-dev python3 python3-jsonschema python3-pytest python3-setuptools python3-venv python3-wheel
          pkg-config dpkg-dev file clang-format lintian zsh "$@")
# rtplan serve: its HTTP server library, and the browser of its tests.
packages+=(libcpp-httplib-dev chromium)
missing=()
for package in "${packages[@]}"; do
    if ! dpkg -s "$package" >/dev/null 2>&1; then
        missing+=("$package")
    fi
done
((${#missing[@]} == 0)) && exit 0

sudo_cmd=()
if [[ "$(id -u)" != 0 ]]; then sudo_cmd=(sudo); fi
echo "== installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
