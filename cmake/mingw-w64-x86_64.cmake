# Cross-builds for Windows x86-64 with Debian's mingw-w64 (the posix thread model,
# which std::thread, std::jthread and std::stop_token need). Executables are linked
# statically so that they run with no DLLs beside them, under Windows and Wine alike.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VURN_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${VURN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VURN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${VURN_MINGW_TRIPLE}-windres)

# Where the cross-built dependencies are installed (scripts/setup-windows).
if(NOT VURN_WIN_PREFIX AND DEFINED ENV{VURN_WIN_PREFIX})
  set(VURN_WIN_PREFIX $ENV{VURN_WIN_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${VURN_MINGW_TRIPLE} ${VURN_WIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Hands the prefix on to try_compile projects.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VURN_WIN_PREFIX)

# The static zlib, so that no zlib1.dll is needed beside the programs.
set(ZLIB_USE_STATIC_LIBS ON)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# The tests run under Wine; they are listed when ctest starts, so that building needs no Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
