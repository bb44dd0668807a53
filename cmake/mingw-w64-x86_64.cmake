# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix); the
# tests run under wine. Dependencies built for the target are found through
# CMAKE_FIND_ROOT_PATH (the windows preset adds the folder .ci/windows installs them into).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw x86_64-w64-mingw32)
# The posix thread model: std::thread and std::mutex need it with g++ 12.
set(CMAKE_C_COMPILER ${mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw}-windres)

list(APPEND CMAKE_FIND_ROOT_PATH /usr/${mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static: the .exe imports nothing beyond Windows itself (no libstdc++-6.dll,
# libgcc_s_seh-1.dll or libwinpthread-1.dll beside it).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Tests run under wine, in the prefix .ci/windows makes unless WINEPREFIX names another, and
# without the wrapper's hints and wine's fixme lines on standard error; wine-run reruns a test
# only when wine itself failed after the test passed.
find_program(WINE wine)
if(WINE)
  if(DEFINED ENV{WINEPREFIX})
    set(wine_prefix $ENV{WINEPREFIX})
  else()
    get_filename_component(wine_prefix ${CMAKE_CURRENT_LIST_DIR}/../build-windows-deps/wine
                           ABSOLUTE)
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run env WINEPREFIX=${wine_prefix}
                                    WINEDEBUG=-all ${WINE})
endif()
