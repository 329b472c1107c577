# Cross build for 64-bit Arm Linux with Debian's GNU cross toolchain; the test
# programs run under qemu-aarch64. Set QEMU_CPU (e.g. cortex-a53) in the
# environment to emulate a particular core.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(QUILLON_AARCH64_SYSROOT /usr/aarch64-linux-gnu CACHE PATH "Target C library and headers")

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH ${QUILLON_AARCH64_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${QUILLON_AARCH64_SYSROOT})
