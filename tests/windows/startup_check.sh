#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The start-up conversion of rtplan.dll under Wine, for real: the registry value names an
# image folder (with a space in its path) that holds a CDF file, a file to send and the
# stand-in utility; loading the DLL must run the utility with the four arguments, load both
# folders into the catalogue and let a package be installed. Then, with the value gone, the
# catalogue must stay empty.
# Usage: startup_check.sh RUNNER PREFIX WORK-DIR DLL LOAD-CHECK-EXE UTILITY-EXE
set -euo pipefail
runner=$1 prefix=$2 work=$3 dll=$4 check=$5 utility=$6
wine() { "$runner" "$prefix" "$@"; }
key='HKLM\SOFTWARE\Vantorix\RT Images'

images="$work/rt images"
rm -rf "$work"
mkdir -p "$images/Utilities/kestrel" "$images/bin"
cp "$utility" "$images/Utilities/kestrel/kestrel.exe"
printf 'image file\r\n' > "$images/bin/app.rtx"
cat > "$images/image.cdf" <<'CDF'
<?xml version="1.0"?>
<?CDF VERSION="1.4"?>
<INSTALLATION>
<SOFTPKG NAME="ImagePkg" VERSION="1.0"><TITLE>From the image folder</TITLE>
<IMPLEMENTATION><CODEBASE FILENAME="bin/app.rtx" TARGET="/vtx-rt/bin/app.rtx"/></IMPLEMENTATION>
</SOFTPKG>
</INSTALLATION>
CDF
# What earlier runs converted is not wanted here.
rm -rf "$prefix/drive_c/ProgramData/Vantorix"

to_windows() { wine winepath -w "$1" | tr -d '\r'; }
images_win=$(to_windows "$images")
dll_win=$(to_windows "$dll")
check_win=$(to_windows "$check")

# The value is removed again whatever happens, so later tests see no image folder.
trap 'wine reg delete "$key" /f >/dev/null 2>&1 || true' EXIT
wine reg add "$key" /v Path /t REG_SZ /d "$images_win" /f >/dev/null
wine "$check_win" "$dll_win" "$images_win"

wine reg delete "$key" /f >/dev/null
wine "$check_win" "$dll_win"
echo "startup conversion under Wine: passed"
