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
