# test_app links recording doubles (tests/app/doubles.cpp) in place of the game modules that the
# shell and the frame driver call: every `VX_WRAP(symbol)` there becomes a linker --wrap, so the
# shell's calls reach the double while the real modules still link (and stay testable elsewhere).
# cmake/check_wraps.cmake makes sure before each link that every wrapped symbol exists.
if(TARGET test_app)
  file(STRINGS ${CMAKE_SOURCE_DIR}/tests/app/doubles.cpp vx_wrap_lines REGEX "VX_WRAP\\(_Z")
  set(vx_wrap_options "")
  foreach(line ${vx_wrap_lines})
    string(REGEX MATCH "VX_WRAP\\((_Z[A-Za-z0-9_]+)\\)" _ "${line}")
    list(APPEND vx_wrap_options "LINKER:--wrap=${CMAKE_MATCH_1}")
  endforeach()
  target_link_options(test_app PRIVATE ${vx_wrap_options})
  # A wrap whose symbol no library defines fails the build instead of silently not applying.
  add_custom_command(TARGET test_app PRE_LINK
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DDOUBLES=${CMAKE_SOURCE_DIR}/tests/app/doubles.cpp
            "-DLIBRARIES=$<TARGET_FILE:vx_core>\;$<TARGET_FILE:vx_platform_null>"
            -P ${CMAKE_SOURCE_DIR}/cmake/check_wraps.cmake
    VERBATIM)
  set_property(TARGET test_app APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/tests/app/doubles.cpp)
endif()
