# The Windows zip (`make windows`, or `cpack` in build/windows): one folder holding the game, its
# tools, the DLLs they need, the pack, the data set's sources, the licences of what it carries and
# a README for players: build/windows/vexmire-<version>-windows-x64.zip.

install(TARGETS vexmire vxpack vxmap vxgfx vxplay vxdata RUNTIME DESTINATION .)
install(FILES ${VX_WINDOWS_DLLS} DESTINATION .)
# vxdata rebuilds the data set from these (vxdata --data sources --out data); the HUD font's face
# goes with them, since Windows has no fonts-dejavu-core.
file(GLOB VX_DATA_TEXT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*.txt)
install(FILES ${VX_DATA_TEXT} /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf DESTINATION sources)
# The licences: the program's own, then each library and runtime it carries.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION licenses RENAME vexmire.txt)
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
