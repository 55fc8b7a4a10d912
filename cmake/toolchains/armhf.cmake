# Cross build for 32-bit ARM (hard float) with Debian's cross compiler and the multiarch libraries of that
# architecture (installed by ./run cross armhf). Programs built here run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)

set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
# GCC notes on 32-bit ARM that the passing of some arguments changed in GCC 7.1; it matters
# only when linking with code built by an older GCC, which nothing here is.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
# Debian's armhf baseline has no NEON; -DVELMORA_NEON=ON builds for processors that have it
# (Cortex-A8 and later), with the NEON forms of the mixing and voice loops.
if(VELMORA_NEON)
  string(APPEND CMAKE_CXX_FLAGS_INIT " -mfpu=neon")
endif()

# Headers and CMake package files are looked up in the target's multiarch folders and the
# cross compiler's own; build tools (pkg-config, sh) are the host's.
set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabihf)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/share/pkgconfig)

# Test discovery, CTest and the tests' own child processes run the target's programs through
# the emulator; the multiarch loader and libraries are found in /lib/arm-linux-gnueabihf.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm-static)
