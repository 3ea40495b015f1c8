# The Windows cross build (the `windows` preset): libraries from scripts/windows-deps.sh, the data set
# made by a native build's tools, the DLLs beside the executables, and the tests run under Wine.

# SDL's CMake packages: the plain library, without SDL2main, since the game has its own entry.
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
set(VX_SDL_LIBRARIES SDL2::SDL2 SDL2_mixer::SDL2_mixer)
add_compile_definitions(SDL_MAIN_HANDLED)
# What differs by system: src/platform/windows/ behind src/platform/system.h, with the system
# libraries it calls (known folders, the command line, the message box).
set(VX_SYSTEM windows)
set(VX_SYSTEM_LIBRARIES shell32 ole32 user32)
# Unicode system calls (the W functions) and no min/max macros from the few files that see windows.h.
add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)

# The data set and the embedded resources come from a native build's tools (VX_HOST_BUILD, its build
# folder): the same data set as the Linux build, and nothing cross-built has to run at build time.
set(VX_HOST_BUILD ${CMAKE_SOURCE_DIR}/build/release CACHE PATH "Build folder of a native build, for vxdata and vxembed")
set(VX_VXDATA ${VX_HOST_BUILD}/vxdata)
set(VX_VXEMBED ${VX_HOST_BUILD}/vxembed)
foreach(tool ${VX_VXDATA} ${VX_VXEMBED})
  if(NOT EXISTS ${tool})
    message(FATAL_ERROR "${tool} is missing: build the release preset first (make build)")
  endif()
endforeach()

# The DLLs every executable needs, beside them in the build folder as in the zip: the libraries
# built from Debian's sources, zlib, and the compiler's C++ and threads runtime.
file(GLOB VX_WINDOWS_DLLS ${VX_WINDOWS_DEPS}/bin/*.dll)
set(VX_MINGW_GCC_DIR /usr/lib/gcc/x86_64-w64-mingw32/12-posix)
list(APPEND VX_WINDOWS_DLLS /usr/x86_64-w64-mingw32/lib/zlib1.dll
     /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll
     ${VX_MINGW_GCC_DIR}/libstdc++-6.dll ${VX_MINGW_GCC_DIR}/libgcc_s_seh-1.dll)
file(COPY ${VX_WINDOWS_DLLS} DESTINATION ${CMAKE_BINARY_DIR})

# The game's icon and version in its resources, for Explorer and the taskbar; the icon is the
# data set's own, at every size it is drawn in.
set(VX_WINDOWS_ICO ${CMAKE_BINARY_DIR}/resources/vexmire.ico)
set(VX_WINDOWS_ICO_SIZES 16 24 32 48 64 128 256)
set(vx_ico_inputs)
foreach(size ${VX_WINDOWS_ICO_SIZES})
  list(APPEND vx_ico_inputs ${CMAKE_BINARY_DIR}/data-set/resources/vexmire-${size}.png)
endforeach()
add_custom_command(OUTPUT ${VX_WINDOWS_ICO}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/resources
  COMMAND ${VX_VXEMBED} ico ${VX_WINDOWS_ICO} ${vx_ico_inputs}
  DEPENDS ${VX_VXEMBED} ${vx_ico_inputs} COMMENT "Making the Windows icon")
string(REPLACE "." "," VX_VERSION_COMMAS "${PROJECT_VERSION}.0.0")
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/vexmire.rc.in ${CMAKE_BINARY_DIR}/resources/vexmire.rc @ONLY)
set(VX_WINDOWS_RESOURCES ${CMAKE_BINARY_DIR}/resources/vexmire.rc)
set_source_files_properties(${VX_WINDOWS_RESOURCES} PROPERTIES OBJECT_DEPENDS ${VX_WINDOWS_ICO})

# Test cases of POSIX behaviour only, left out of the Windows run, each with why.
set(VX_POSIX_ONLY_TESTS
  # symbolic links, named pipes, /dev/zero and mode bits: file kinds and permissions of POSIX
  ResourceFile.ALooseNameThatCannotBeReadFailsInsteadOfThePack
  ResourceFile.APackThatCannotBeReadFailsInsteadOfAnotherPack
  SettingsFile.ALinkedSettingsFileStaysALink
  SettingsFile.ALinkToNothingYetIsWrittenThroughToWhereItPoints
  SettingsFile.SavingKeepsThePermissionsAndLineEndingsThePlayerGaveTheFile
  SettingsInput.APipeOrADeviceInThePlaceOfTheFileGivesTheDefaultsWithoutWaiting
  SdlGamepadMappings.APipeInThePlaceOfTheFileIsRefusedWithoutWaiting
  Tools.InputsThatAreNoFilesOrTooLargeAreRefusedWithTheirReason
  # XDG_CONFIG_HOME, HOME and XDG_PICTURES_DIR choose the folders on POSIX only; Windows' known
  # folders are tested by tests/platform/system_windows_test.cpp
  SettingsPlace.FollowsXdgConfigHomeThenHome
  ScreenshotFolder.FollowsThePicturesFolderOfTheUsersDirectories
  GameKeys.AScreenshotHoldsTheFramesIndicesAndPalette
  GameKeys.AScreenshotFolderThatCannotBeMadeFallsBackToTheWorkingDirectory
  GameKeys.AScreenshotTakenTheMomentThePlayerIsBackAtAPausedGameIsThePausedPicture
  # the reader there opens the file with the C library, which shares no deletion: Windows then
  # refuses to replace the file, where POSIX lets the reader keep the old one
  SettingsFile.SavingReplacesTheFileWhole
  # the mapping lines say platform:Linux, which SDL on Windows passes over
  SdlGamepadMappings.TheFileIsReadOnceAndEachPadGetsItsOwnLine
  # without HOME and the XDG variables POSIX has no place for replays; Windows' known folders stay
  ReplayShell.WithoutHomeOrXdgFoldersOneWarningSaysGamesAreNotSaved
  # SDL's disk audio driver keeps its output file open after the device is released, and Windows
  # removes no open file
  SdlSound.TonesReachTheOutputAtTheirPitchLevelAndLength
  # needs an X server with GL: tests/e2e/same_picture.sh runs it on Linux
  SamePicture.*
  # XDG_DATA_HOME chooses the levels folder on POSIX only; on Windows it is %APPDATA%\Vexmire\levels
  LevelChoice.*
  OptionsScreen.TheLevelIsChosenAmongThePacksAndThePlayersOwn
  # Debian's Tiled is a Linux program; our own round trip runs on Windows too
  Tmx.WhatTiledReadsAndWritesOfOurMapsIsTheSameLevel)
list(JOIN VX_POSIX_ONLY_TESTS ":" VX_WINE_FILTER)

# One CTest test per test executable, run whole by Wine: starting Wine once for each of several
# hundred cases would cost more than the cases themselves.
function(vx_add_wine_test target)
  add_test(NAME ${target} COMMAND ${target} --gtest_filter=-${VX_WINE_FILTER})
  # A case that skips has checked nothing: the executable's summary then fails the whole test.
  set_tests_properties(${target} PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy"
    FAIL_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
endfunction()

file(GLOB VX_APP_TEST_SOURCES ${CMAKE_SOURCE_DIR}/tests/app/*.cpp)
# Test files of POSIX behaviour only, left out of the Windows test build.
set(VX_POSIX_ONLY_TEST_SOURCES
  # the POSIX side of system.h (XDG variables, FIFOs, sockets, mode bits, TZ); the Windows side is
  # tested by tests/platform/system_windows_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/system_test.cpp
  # copies of the game in processes of their own, made by fork; on Windows the same calls are
  # tested between two handles of one process by tests/platform/shared_files_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/headless/two_copies_test.cpp
  # the shell's doubles are bound by the linker's --wrap under the manglings of Linux's size_t
  ${VX_APP_TEST_SOURCES})

# Every executable but the game (whose own resources carry it) gets the UTF-8 manifest: argv, the C
# library's file names and std::filesystem's narrow strings are UTF-8 then, as inside the program.
function(vx_windows_manifests)
  get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE" AND NOT target STREQUAL "vexmire")
      target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/packaging/windows/utf8.rc)
    endif()
  endforeach()
endfunction()
