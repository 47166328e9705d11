# The icons of the toolbars and the tools pane are XPM files (resources/icons/*.xpm),
# turned into constant line arrays at build time by a small host tool, so that a picture
# is edited as a picture and the build refuses one that would not decode.
file(GLOB OKF_ICON_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/icons/*.xpm)
list(SORT OKF_ICON_FILES)
set(OKF_ICON_SOURCE ${CMAKE_BINARY_DIR}/generated/icon_data.cpp)
set(OKF_ICON_HEADER ${CMAKE_BINARY_DIR}/generated/icon_data.h)

add_executable(icons_generator ${CMAKE_SOURCE_DIR}/cmake/icons_generator.cpp)

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)
add_custom_command(
  OUTPUT ${OKF_ICON_SOURCE} ${OKF_ICON_HEADER}
  COMMAND icons_generator ${OKF_ICON_SOURCE} ${OKF_ICON_HEADER} ${OKF_ICON_FILES}
  DEPENDS icons_generator ${OKF_ICON_FILES}
  COMMENT "Generating the icon arrays"
  VERBATIM)
target_sources(interface PRIVATE ${OKF_ICON_SOURCE} ${OKF_ICON_HEADER})

# The generator's refusals, checked on small files of their own.
set(OKF_ICON_CASES ${CMAKE_SOURCE_DIR}/tests/mainwindow/icons_cases)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/icons_cases)
# Each case names a bad file and the error (a regular expression) the generator must give.
set(OKF_ICON_REFUSALS
  short_row "short_row.xpm: error: row 2 is not 3 pixels wide"
  missing_row "missing_row.xpm: error: the values line announces 2 colours and 3 rows, the file holds 4 lines"
  unknown_code "unknown_code.xpm: error: row 2 uses a pixel code that no colour line gives"
  opaque "opaque.xpm: error: an icon has exactly one transparent colour"
  Bad-Name "Bad-Name.xpm: error: an icon file is named in lower-case words")
while(OKF_ICON_REFUSALS)
  list(POP_FRONT OKF_ICON_REFUSALS case expected)
  add_test(NAME icons_generator_refuses_${case}
    COMMAND icons_generator ${CMAKE_CURRENT_BINARY_DIR}/icons_cases/refused.cpp
            ${CMAKE_CURRENT_BINARY_DIR}/icons_cases/refused.h
            ${OKF_ICON_CASES}/good.xpm ${OKF_ICON_CASES}/${case}.xpm)
  set_tests_properties(icons_generator_refuses_${case} PROPERTIES
    PASS_REGULAR_EXPRESSION "${expected}" LABELS build)
endwhile()
# Quotes and backslashes as pixel codes come out as the same pixels.
add_test(NAME icons_generator_keeps_escaped_codes
  COMMAND icons_generator ${CMAKE_CURRENT_BINARY_DIR}/icons_cases/good.cpp
          ${CMAKE_CURRENT_BINARY_DIR}/icons_cases/good.h ${OKF_ICON_CASES}/good.xpm)
set_tests_properties(icons_generator_keeps_escaped_codes PROPERTIES LABELS build)
