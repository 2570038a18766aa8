# Linux on another processor with clang --target and Debian's cross libraries
# (libstdc++-12-dev-ARCH-cross, binutils-TRIPLE), which unlike the GNU cross
# compilers coexist with g++-multilib. The programs run under qemu-user with
# the cross sysroot as their root. Set KORVANE_CROSS_TRIPLE (a GNU triple such
# as aarch64-linux-gnu) and KORVANE_CROSS_PROCESSOR first, or pass them as
# cache variables.
include(${CMAKE_CURRENT_LIST_DIR}/require.cmake)
if(NOT KORVANE_CROSS_TRIPLE OR NOT KORVANE_CROSS_PROCESSOR)
  message(FATAL_ERROR "set KORVANE_CROSS_TRIPLE and KORVANE_CROSS_PROCESSOR (see CMakePresets.json)")
endif()
# try_compile projects see these too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KORVANE_CROSS_TRIPLE KORVANE_CROSS_PROCESSOR
  KORVANE_CROSS_QEMU)
set(korvane_sysroot /usr/${KORVANE_CROSS_TRIPLE})
korvane_require_program(clang++-14 clang-14)
korvane_require_program(${KORVANE_CROSS_TRIPLE}-ld binutils-${KORVANE_CROSS_TRIPLE})
korvane_require_file(${korvane_sysroot}/include/c++/12 "the libstdc++-12-dev-ARCH-cross of ${KORVANE_CROSS_TRIPLE}")
korvane_require_program(qemu-${KORVANE_CROSS_QEMU} qemu-user)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${KORVANE_CROSS_PROCESSOR})
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET ${KORVANE_CROSS_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${KORVANE_CROSS_TRIPLE})
set(CMAKE_LIBRARY_ARCHITECTURE ${KORVANE_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH ${korvane_sysroot})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${KORVANE_CROSS_QEMU} -L ${korvane_sysroot})
