# Cross-builds for 32-bit x86 with Debian's g++-i686-linux-gnu. Linked
# statically, the programs and tests run natively on an x86-64 kernel,
# without the 32-bit C library installed.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(cross_prefix i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/cross-compilers.cmake)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
