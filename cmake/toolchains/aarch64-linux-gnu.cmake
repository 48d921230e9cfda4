# Cross build for 64-bit ARM Linux with Debian's cross compiler (crossbuild-essential-arm64) against
# the arm64 libraries of this machine's multiarch system (scripts/install-deps.sh --arm64).
# Programs built here run on this machine under qemu-aarch64-static, which is how CTest starts them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Multiarch keeps the arm64 libraries beside the native ones (lib/aarch64-linux-gnu), so the search
# stays in the one root; the architecture directory above keeps it off the x86-64 copies.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# pkg-config must read the arm64 .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

find_program(TAXI_QEMU_AARCH64 qemu-aarch64-static)
if(TAXI_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TAXI_QEMU_AARCH64})
endif()
