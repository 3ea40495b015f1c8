# The browser build (`make web`): the game as a page in build/web/, compiled with emscripten against
# the libraries scripts/web-deps.sh built from Debian's sources. The data set and the embedded
# resources come from a native build (VX_HOST_BUILD), whose tools made them.
set(VX_WEB_DEPS "" CACHE PATH "The folder scripts/web-deps.sh --prefix names")
set(VX_HOST_BUILD "" CACHE PATH "The native build whose pack and embedded resources the page carries")
set(VX_WEB_OUT ${CMAKE_SOURCE_DIR}/build/web CACHE PATH "Where the page goes")
if(NOT VX_WEB_DEPS OR NOT EXISTS ${VX_WEB_DEPS}/.complete)
  message(FATAL_ERROR "VX_WEB_DEPS must name the folder of the browser libraries (scripts/web-deps.sh)")
endif()
if(NOT EXISTS ${VX_HOST_BUILD}/resources/embedded_resources.cpp OR NOT EXISTS ${VX_HOST_BUILD}/VXDATA.GWP)
  message(FATAL_ERROR "VX_HOST_BUILD must name a native build that made its resources and pack")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH ${VX_WEB_DEPS})
list(PREPEND CMAKE_PREFIX_PATH ${VX_WEB_DEPS})
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(xxHash CONFIG REQUIRED)

# CLI11 and the standard library report errors by exceptions. WebAssembly's 128-bit vectors, with
# emscripten's SSE2 on them, for the loops the present step runs over every pixel.
add_compile_options(-Wall -Wextra -Wno-unused-parameter -fexceptions -msimd128 -msse2)
add_link_options(-fexceptions)

# The same modules as the desktop game. To emscripten the browser is a POSIX system with files in
# memory, so the POSIX system file serves it; what a page does differently (its storage, its frames,
# its downloads) is in web/, in place of the POSIX files of the same names.
file(GLOB VX_CORE_SOURCES CONFIGURE_DEPENDS
  src/platform/*.cpp src/app/*/*.cpp src/game/*.cpp src/map/*.cpp
  src/render/*.cpp src/res/*.cpp src/device/*.cpp)
file(GLOB VX_WEB_SYSTEM_SOURCES CONFIGURE_DEPENDS src/platform/web/*.cpp)
file(GLOB VX_POSIX_SOURCES CONFIGURE_DEPENDS src/platform/posix/*.cpp)
foreach(web_source ${VX_WEB_SYSTEM_SOURCES})
  get_filename_component(web_name ${web_source} NAME)
  list(FILTER VX_POSIX_SOURCES EXCLUDE REGEX "/${web_name}$")
endforeach()
add_library(vx_core STATIC ${VX_CORE_SOURCES} ${VX_POSIX_SOURCES} ${VX_WEB_SYSTEM_SOURCES})
target_include_directories(vx_core PUBLIC src)
target_link_libraries(vx_core PUBLIC xxHash::xxhash CLI11::CLI11 PNG::PNG ZLIB::ZLIB)
target_compile_definitions(vx_core PRIVATE VX_DATADIR_RELATIVE="." VX_VERSION="${PROJECT_VERSION}")

# The SDL backend without the GL presenter, X11, ALSA and Wayland: a page draws the window surface on a 2D canvas.
file(GLOB VX_SDL_SOURCES CONFIGURE_DEPENDS src/platform/sdl/*.cpp src/platform/sdl/web/*.cpp
     src/platform/sdl/no_alsa/*.cpp src/platform/sdl/no_wayland/*.cpp)
list(FILTER VX_SDL_SOURCES EXCLUDE REGEX "/(gl_present|no_canvas_present)\\.cpp$")
add_library(vx_platform_sdl STATIC ${VX_SDL_SOURCES})
target_include_directories(vx_platform_sdl PUBLIC src)
target_link_libraries(vx_platform_sdl PUBLIC SDL2::SDL2-static SDL2_mixer::SDL2_mixer-static)

add_executable(vexmire src/main.cpp ${VX_HOST_BUILD}/resources/embedded_resources.cpp)
# wasm-ld, like lld, resolves the core and the backend calling each other without a group.
target_link_libraries(vexmire PRIVATE vx_core vx_platform_sdl)
set_target_properties(vexmire PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${VX_WEB_OUT})
# ASYNCIFY lets the game's own blocking loop (and its message boxes) give the browser its turn
# wherever it waits; IDBFS keeps the settings, best scores and replays; the pack is the data file.
target_link_options(vexmire PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH -sINITIAL_MEMORY=64MB
  -sENVIRONMENT=web -sEXIT_RUNTIME=1 -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=['FS','callMain']"
  # SDL's audio and the page's frame wait call these from JS that emscripten does not see (SDL's
  # audio stops without them); the names start with $, which no build tool passes through
  # unharmed, hence the file.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library_funcs.json
  # The page's frame wait (src/platform/web/display_system.cpp) unwinds the game's loop.
  "-sASYNCIFY_IMPORTS=['vx_wait_display_frame']"
  # The page's touch controls call in here (src/platform/web/touch_report.cpp), nothing in the program does.
  -Wl,-u,vx_touch -Wl,-u,vx_touch_menu
  --preload-file ${VX_HOST_BUILD}/VXDATA.GWP@/VXDATA.GWP)
# The page's own files, its icons, the offline copy's worker for this build and the compressed
# copies, made again whenever the program or one of the page's files changes.
file(GLOB VX_PAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*)
add_custom_command(OUTPUT ${VX_WEB_OUT}/build.json
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/web-finish.sh ${VX_WEB_OUT} ${CMAKE_SOURCE_DIR}/web
          ${VX_HOST_BUILD}/data-set/resources
  DEPENDS vexmire ${VX_PAGE_FILES} ${CMAKE_SOURCE_DIR}/scripts/web-finish.sh
  COMMENT "Completing the page")
add_custom_target(web_page ALL DEPENDS ${VX_WEB_OUT}/build.json)
# Beside the page, the licences of what it is made of: ours, the libraries compiled into it, the
# face its font and captions are drawn from.
add_custom_command(TARGET vexmire POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/LICENSE ${VX_WEB_OUT}/LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${VX_WEB_DEPS}/licenses ${VX_WEB_OUT}/licenses
  COMMAND ${CMAKE_COMMAND} -E copy /usr/share/doc/fonts-dejavu-core/copyright ${VX_WEB_OUT}/licenses/dejavu-fonts.txt
  COMMENT "Copying the page's licences")
