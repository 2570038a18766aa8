# Shared by the MinGW-w64 toolchain files, which set KORVANE_MINGW_ARCH first.
# The POSIX thread model gives the tests std::thread; everything is linked
# statically, so the DLL and the test programs import only system DLLs.
include(${CMAKE_CURRENT_LIST_DIR}/require.cmake)
string(REPLACE _ - korvane_mingw_package ${KORVANE_MINGW_ARCH})
korvane_require_program(${KORVANE_MINGW_ARCH}-w64-mingw32-g++-posix g++-mingw-w64-${korvane_mingw_package})
korvane_require_program(${KORVANE_MINGW_ARCH}-w64-mingw32-windres binutils-mingw-w64-${korvane_mingw_package})

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${KORVANE_MINGW_ARCH})

set(CMAKE_C_COMPILER ${KORVANE_MINGW_ARCH}-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER ${KORVANE_MINGW_ARCH}-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER ${KORVANE_MINGW_ARCH}-w64-mingw32-windres)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

set(CMAKE_FIND_ROOT_PATH /usr/${KORVANE_MINGW_ARCH}-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
