# Windows with MinGW-w64 (posix thread model), statically linked so the
# executables need no MinGW DLLs beside them. QV_MINGW_TRIPLET picks the
# architecture: i686-w64-mingw32 (the shipped 32-bit program) or
# x86_64-w64-mingw32 (the same sources, for Wine on machines that cannot run
# 32-bit code).
if(NOT QV_MINGW_TRIPLET)
  set(QV_MINGW_TRIPLET i686-w64-mingw32)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QV_MINGW_TRIPLET)

set(CMAKE_SYSTEM_NAME Windows)
if(QV_MINGW_TRIPLET MATCHES "^x86_64")
  set(CMAKE_SYSTEM_PROCESSOR x86_64)
else()
  set(CMAKE_SYSTEM_PROCESSOR i686)
endif()

set(CMAKE_C_COMPILER ${QV_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QV_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QV_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QV_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
