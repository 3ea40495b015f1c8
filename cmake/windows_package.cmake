# The Windows zip (`make windows`, or `cpack` in build/windows): one folder holding the game, its
# tools, the DLLs they need, the pack, the data set's sources, the licences of what it carries and
# a README for players: build/windows/vexmire-<version>-windows-x64.zip.

install(TARGETS vexmire vxpack vxmap vxgfx vxplay vxdata RUNTIME DESTINATION .)
install(FILES ${VX_WINDOWS_DLLS} DESTINATION .)
# Players download no debugging sections: the DLLs are stripped as they are installed (CPack strips
# the executables), while the build folder keeps every file whole for a debugger.
foreach(dll ${VX_WINDOWS_DLLS})
  get_filename_component(name ${dll} NAME)
  install(CODE "execute_process(COMMAND ${CMAKE_STRIP} --strip-unneeded \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${name}\" RESULT_VARIABLE stripped)
if(NOT stripped EQUAL 0)
  message(FATAL_ERROR \"${name} could not be stripped\")
endif()")
endforeach()
# vxdata rebuilds the data set from these (vxdata --data sources --out data); the HUD font's face
# goes with them, since Windows has no fonts-dejavu-core.
file(GLOB VX_DATA_TEXT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*.txt)
install(FILES ${VX_DATA_TEXT} /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf DESTINATION sources)
# The licences: the program's own at the top (the installer shows it too), then each library and
# runtime it carries.
configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/LICENSE.txt DESTINATION .)
install(FILES /usr/share/doc/fonts-dejavu-core/copyright DESTINATION licenses RENAME dejavu-fonts.txt)
install(DIRECTORY ${VX_WINDOWS_DEPS}/licenses/ DESTINATION licenses PATTERN googletest.txt EXCLUDE)   # the tests are not shipped
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/README.txt.in ${CMAKE_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME vexmire)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME vexmire-${PROJECT_VERSION}-windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
