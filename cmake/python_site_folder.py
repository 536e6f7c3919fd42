# SPDX-License-Identifier: Apache-2.0
"""Prints the Python site folder for pure packages below an install prefix: the interpreter's
own when it lies below the prefix (Debian: /usr/local/lib/python3.X/dist-packages for
/usr/local), otherwise the standard layout below it."""

import site
import sys
import sysconfig

prefix = sys.argv[1].rstrip("/") or "/"
for folder in site.getsitepackages():
    if folder.startswith(prefix + "/"):
        print(folder)
        break
else:
    print(sysconfig.get_path("purelib", "posix_prefix", vars={"base": prefix, "platbase": prefix}))
