# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the POSIX-threads compilers), against
# the libraries scripts/windows-deps.sh built from Debian's sources.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VX_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VX_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VX_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${VX_MINGW}-windres)

# Where the cross-built libraries are: given by the dependency script while it builds them, else
# asked of it (the folder is named for the libraries' versions).
if(NOT VX_WINDOWS_DEPS)
  execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/windows-deps.sh --prefix
                  OUTPUT_VARIABLE VX_WINDOWS_DEPS OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE vx_deps_result)
  if(NOT vx_deps_result EQUAL 0 OR NOT EXISTS ${VX_WINDOWS_DEPS}/.complete)
    message(FATAL_ERROR "The Windows libraries are not built: run make windows-deps")
  endif()
endif()
set(VX_WINDOWS_DEPS ${VX_WINDOWS_DEPS} CACHE PATH "Prefix of the cross-built Windows libraries")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VX_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${VX_MINGW} ${VX_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config sees only the cross-built libraries' .pc files, never the machine's own.
set(ENV{PKG_CONFIG_LIBDIR} ${VX_WINDOWS_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
# Wine runs the cross-built tests.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
