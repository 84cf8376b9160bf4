# Cross-build for 32-bit Windows with mingw-w64 (POSIX thread model: the
# win32 model has no std::thread or std::mutex), running tests under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(MORVIK_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${MORVIK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MORVIK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${MORVIK_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MORVIK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR wine)

# DLLs and executables in one folder, next to the GCC runtime DLLs, so that
# Wine finds everything without a PATH.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# Exceptions cross DLL boundaries only when every module shares one GCC
# runtime: link libgcc and libstdc++ as DLLs, never statically.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-shared-libgcc")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-shared-libgcc")
