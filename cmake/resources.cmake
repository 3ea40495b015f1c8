# Resources built into the game executable: "VXLOGO" (the launcher's logo), "VXICON" (the window
# icon) and "VXUIFONT" (the launcher's button captions), carried into a generated C++ source by
# tools/vxembed and compiled into `vexmire`.
#
# Formats (read by src/platform/gdi.cpp):
#   VXLOGO  an uncompressed 8-bit-per-pixel BMP file of 320 x 240 pixels with its colour table
#           (BITMAPFILEHEADER + BITMAPINFOHEADER, BI_RGB, bottom-up or top-down rows).
#   VXICON  the same kind of BMP, 32 x 32; colour index 0 is transparent.
#
# How the data set hooks in its own logo and icon: set VX_LOGO_FILE and VX_ICON_FILE to the files
# (before this file is included, e.g. from the data set's own cmake file, or with -D on the command
# line), and VX_RESOURCE_DEPENDS to whatever produces them (a file, or the OUTPUT of a custom
# command such as a vxdata run), so that the executable is rebuilt when they change. Left unset,
# vxembed draws small placeholders into the build folder.

if(VX_FUZZ)
  return()
endif()

set(VX_RESOURCE_DIR ${CMAKE_BINARY_DIR}/resources)
set(VX_UI_FONT_TTF /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf CACHE FILEPATH
    "TrueType font of the launcher's button captions")

if(NOT VX_LOGO_FILE)
  set(VX_LOGO_FILE ${VX_RESOURCE_DIR}/placeholder_logo.bmp)
  add_custom_command(OUTPUT ${VX_LOGO_FILE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VX_RESOURCE_DIR}
    COMMAND ${VX_VXEMBED} logo ${VX_LOGO_FILE} ${VX_UI_FONT_TTF}
    DEPENDS ${VX_VXEMBED} COMMENT "Drawing the placeholder logo")
endif()
if(NOT VX_ICON_FILE)
  set(VX_ICON_FILE ${VX_RESOURCE_DIR}/placeholder_icon.bmp)
  add_custom_command(OUTPUT ${VX_ICON_FILE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VX_RESOURCE_DIR}
    COMMAND ${VX_VXEMBED} icon ${VX_ICON_FILE}
    DEPENDS ${VX_VXEMBED} COMMENT "Drawing the placeholder icon")
endif()
set(VX_UI_FONT_FILE ${VX_RESOURCE_DIR}/ui_font.bin)
add_custom_command(OUTPUT ${VX_UI_FONT_FILE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VX_RESOURCE_DIR}
  COMMAND ${VX_VXEMBED} font ${VX_UI_FONT_FILE} ${VX_UI_FONT_TTF} 12
  DEPENDS ${VX_VXEMBED} COMMENT "Rasterising the launcher's caption font")

set(VX_RESOURCE_SOURCES ${VX_RESOURCE_DIR}/embedded_resources.cpp)
# The logo that was embedded is also left as resources/VXLOGO.bmp: the end-to-end test compares
# the launcher on screen with it.
add_custom_command(OUTPUT ${VX_RESOURCE_SOURCES}
  COMMAND ${CMAKE_COMMAND} -E copy ${VX_LOGO_FILE} ${VX_RESOURCE_DIR}/VXLOGO.bmp
  COMMAND ${VX_VXEMBED} source ${VX_RESOURCE_SOURCES}
          VXLOGO=${VX_LOGO_FILE} VXICON=${VX_ICON_FILE} VXUIFONT=${VX_UI_FONT_FILE}
  DEPENDS ${VX_VXEMBED} ${VX_LOGO_FILE} ${VX_ICON_FILE} ${VX_UI_FONT_FILE} ${VX_RESOURCE_DEPENDS}
  COMMENT "Embedding the executable's resources")
