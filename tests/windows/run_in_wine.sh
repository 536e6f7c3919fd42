#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Runs a Windows program under Wine in a private prefix, with a time limit so that a hung
# Wine never hangs a test run: run_in_wine.sh PREFIX PROGRAM [ARGUMENT...]. With --prepare
# as the program, the prefix is made when it is missing (no add-on download is attempted).
# RTPLAN_WINE_TIMEOUT sets the limit in seconds (300 unless set).
set -euo pipefail
prefix=$1
shift
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
limit=${RTPLAN_WINE_TIMEOUT:-300}
if [[ ${1:-} == --prepare ]]; then
    if [[ ! -f $prefix/system.reg ]]; then
        mkdir -p "$prefix"
        timeout -k 10 "$limit" wine wineboot -i
        # The registry is on disk once the server has gone.
        timeout -k 10 "$limit" wineserver -w
    fi
    [[ -f $prefix/system.reg ]] || { echo "Wine prefix $prefix was not made" >&2; exit 1; }
    exit 0
fi
exec timeout -k 10 "$limit" wine "$@"
