# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix thread model, which
# std::thread and GoogleTest need). The programs are linked statically, so they run
# under Wine or on Windows without any of the toolchain's DLLs beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(RIVENOR_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${RIVENOR_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RIVENOR_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${RIVENOR_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${RIVENOR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test programs are started through Wine when CMake or CTest needs to run them.
find_program(RIVENOR_WINE NAMES wine wine64)
if(RIVENOR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${RIVENOR_WINE})
endif()
