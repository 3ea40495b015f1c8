# What an install holds besides the game and its data set (those are installed by CMakeLists.txt
# and cmake/data_set.cmake): the data tools, the data set's sources, the manual pages, the
# AppStream metainfo and the Debian documents; and CPack's Debian package of all of it.

if(VX_FUZZ)
  return()
endif()

if(WIN32)
  include(cmake/windows_package.cmake)
  return()
endif()

set(VX_APP_ID io.github.vexmire.Vexmire)

# The tools a player or modder uses, beside the game in /usr/games as Debian's policy has it for a
# package of the games section (their pages in section 6 with the game's); vxembed only serves the build.
install(TARGETS vxpack vxmap vxgfx vxplay vxdata RUNTIME DESTINATION ${VX_INSTALL_GAMESDIR})
# vxdata needs them to make a data set anew.
file(GLOB VX_DATA_TEXT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*.txt)
install(FILES ${VX_DATA_TEXT} DESTINATION ${VX_INSTALL_GAMEDATADIR}/sources)
install(FILES ${CMAKE_SOURCE_DIR}/data/${VX_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages: the version on their title line is the project's; installed compressed, as Debian
# wants them, and each tool's name is a link to the one tools page.
set(VX_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(VX_MAN_GZ)
foreach(page vexmire.6 vexmire-tools.6)
  configure_file(${CMAKE_SOURCE_DIR}/docs/man/${page} ${VX_MAN_DIR}/source/${page} @ONLY)
  add_custom_command(OUTPUT ${VX_MAN_DIR}/${page}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${VX_MAN_DIR}/source/${page} ${VX_MAN_DIR}/${page}
    COMMAND gzip -9nf ${VX_MAN_DIR}/${page}
    DEPENDS ${VX_MAN_DIR}/source/${page} COMMENT "Compressing the manual page ${page}")
  list(APPEND VX_MAN_GZ ${VX_MAN_DIR}/${page}.gz)
endforeach()
add_custom_target(manpages ALL DEPENDS ${VX_MAN_GZ})
install(FILES ${VX_MAN_DIR}/vexmire.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${VX_MAN_DIR}/vexmire-tools.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
foreach(tool vxpack vxmap vxgfx vxplay vxdata)
  file(CREATE_LINK vexmire-tools.6.gz ${VX_MAN_DIR}/${tool}.6.gz SYMBOLIC)
  install(FILES ${VX_MAN_DIR}/${tool}.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endforeach()

# Debian's documents of a package: its copyright and its change log, compressed.
set(VX_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/vexmire)
add_custom_command(OUTPUT ${VX_MAN_DIR}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/changelog ${VX_MAN_DIR}/changelog
  COMMAND gzip -9nf ${VX_MAN_DIR}/changelog
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog COMMENT "Compressing the change log")
add_custom_target(changelog ALL DEPENDS ${VX_MAN_DIR}/changelog.gz)
install(FILES ${VX_MAN_DIR}/changelog.gz ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${VX_DOC_DIR})
# The README the Information box points to.
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${VX_DOC_DIR})

# The Debian package: `make package`, or `cpack -G DEB` in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vexmire)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "The Vexmire developers <vexmire@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "robot action game in a tile-map base, with a swirling warp")
set(CPACK_PACKAGE_DESCRIPTION "Vexmire is a small full-screen action game in the manner of the
mid-1990s. A robot walks a tile-map base seen from above, shoots blobs with
three weapons, opens doors and scores points, while see-through floors show a
swirling warp backdrop beneath. The package also holds tools to look inside,
change and replay the game's data.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from the binaries themselves (dpkg-shlibdeps); only vxdata needs the font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# EGL gives windows their pictures on Wayland (SDL loads it when it runs there); zenity shows SDL's
# message boxes there.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, libegl1, zenity")
set(CPACK_STRIP_FILES ON)
# Stripped as Debian's own packages are (dh_strip): the compilers' notes in .comment go too.
set(VX_DEBIAN_STRIP ${CMAKE_BINARY_DIR}/strip-as-debian)
file(CONFIGURE OUTPUT ${VX_DEBIAN_STRIP}
     CONTENT "#!/bin/sh\nexec \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note \"$@\"\n")
file(CHMOD ${VX_DEBIAN_STRIP} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE)
set(CMAKE_STRIP ${VX_DEBIAN_STRIP})
# The package's folders are root's and readable by all, whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)

# The metadata and the manual pages hold up; the package itself is checked end to end.
add_test(NAME package_metadata COMMAND ${CMAKE_SOURCE_DIR}/tests/package/metadata.sh
         ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
