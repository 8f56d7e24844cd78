# Cross-builds the Windows console program with the x86_64-w64-mingw32 GCC
# (Debian's g++-mingw-w64-x86-64). The runtime is linked in statically, so
# row_extremes.exe runs without any DLL beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(cross_prefix x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/cross-compilers.cmake)
set(CMAKE_RC_COMPILER ${cross_prefix}-windres)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
