# MSVC-ABI build for Windows x64 with clang-cl, lld-link and Wine's headers.
set(KORVANE_CLANG_CL_PROCESSOR AMD64)
set(KORVANE_CLANG_CL_TRIPLE x86_64-pc-windows-msvc)
include(${CMAKE_CURRENT_LIST_DIR}/clang-cl-common.cmake)
