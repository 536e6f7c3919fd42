# SPDX-License-Identifier: Apache-2.0
# Cross build for 64-bit Windows with the MinGW-w64 compilers of the POSIX thread model
# (Debian: g++-mingw-w64-x86-64-posix, gcc-mingw-w64-x86-64-posix). Use with
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# Every program and the DLL carry their C and C++ runtimes (winpthread included), so they
# need nothing beside them but the system's own DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(RTPLAN_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${RTPLAN_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RTPLAN_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${RTPLAN_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${RTPLAN_MINGW_TRIPLET}-ar CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${RTPLAN_MINGW_TRIPLET}-ranlib CACHE FILEPATH "Archive indexer")
set(CMAKE_OBJDUMP ${RTPLAN_MINGW_TRIPLET}-objdump CACHE FILEPATH "Object dumper")

# Libraries and headers come from the cross environment only; programs from the build host.
set(CMAKE_FIND_ROOT_PATH /usr/${RTPLAN_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
