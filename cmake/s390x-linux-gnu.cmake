# Cross-builds for 64-bit IBM Z (big-endian) with Debian's
# g++-s390x-linux-gnu; the tests run under qemu-user (qemu-s390x). Linked
# statically, so the emulator needs no target libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(cross_prefix s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/cross-compilers.cmake)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x)
