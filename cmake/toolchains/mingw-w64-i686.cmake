# Cross-build for Windows (i686) with Debian's MinGW-w64.
set(KORVANE_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
