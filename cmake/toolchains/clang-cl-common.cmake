# Shared by the clang-cl toolchain files, which set KORVANE_CLANG_CL_PROCESSOR
# and KORVANE_CLANG_CL_TRIPLE first. MSVC-ABI binaries from Debian packages
# alone: clang in cl mode, lld-link, llvm-lib, llvm-rc, and the C runtime's and
# Windows headers that Wine's development package installs. There is no MSVC
# C++ standard library here, so this builds the library and its C-runtime-only
# test driver; the project makes the runtime's import libraries itself
# (cmake/MsvcCrossRuntime.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/require.cmake)
korvane_require_program(clang-cl-14 clang-tools-14)
korvane_require_program(lld-link-14 lld-14)
foreach(tool llvm-lib-14 llvm-rc-14 llvm-mt-14 llvm-dlltool-14)
  korvane_require_program(${tool} llvm-14)
endforeach()

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${KORVANE_CLANG_CL_PROCESSOR})

set(CMAKE_C_COMPILER clang-cl-14)
set(CMAKE_CXX_COMPILER clang-cl-14)
set(CMAKE_C_COMPILER_TARGET ${KORVANE_CLANG_CL_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${KORVANE_CLANG_CL_TRIPLE})
set(CMAKE_LINKER lld-link-14)
set(CMAKE_AR llvm-lib-14)
set(CMAKE_RC_COMPILER llvm-rc-14)
set(CMAKE_MT llvm-mt-14)
# Nothing can be linked before the project has made the import libraries.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Wine's development package installs the C runtime's and the Windows
# headers; cmake/MsvcCrossRuntime.cmake points the compiler at them.
set(KORVANE_WINE_HEADERS /usr/include/wine/wine)
korvane_require_file(${KORVANE_WINE_HEADERS}/msvcrt/time.h libwine-dev)
set(CMAKE_RC_FLAGS_INIT "-I ${KORVANE_WINE_HEADERS}/windows")
set(CMAKE_MSVC_RUNTIME_LIBRARY MultiThreadedDLL)

# The project reads this to build only what needs no C++ standard library.
set(KORVANE_DATE_MSVC_CROSS ON)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
