# MSVC-ABI build for Windows x86 with clang-cl, lld-link and Wine's headers.
set(KORVANE_CLANG_CL_PROCESSOR X86)
set(KORVANE_CLANG_CL_TRIPLE i686-pc-windows-msvc)
include(${CMAKE_CURRENT_LIST_DIR}/clang-cl-common.cmake)
