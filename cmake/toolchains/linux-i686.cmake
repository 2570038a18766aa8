# 32-bit x86 Linux with the host's g++ (-m32, Debian's g++-multilib). The
# programs run natively where the kernel runs 32-bit code and under
# qemu-i386 where it does not (scripts/run-i386.sh decides).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../scripts/run-i386.sh)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
