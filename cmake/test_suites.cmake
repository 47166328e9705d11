# CTest runs a test executable's tests a suite at a time: one process a suite, rather than
# one a test, since starting the executables (the sanitizers' and the toolkit's set-up)
# took longer than most of their tests. The suites are read from the executable once it
# is built, as GoogleTest lists them, so that no test can be left out of CTest's list.
#
# okf_test_suites(<target> LABEL <label> TIMEOUT <seconds> [ALONE <prefix>...])
# Suites whose names begin with one of the ALONE prefixes get that prefix, in lower case,
# as their label and run alone (RUN_SERIAL). With ONLY_ALONE, the other suites are left to
# the caller.
function(okf_test_suites target)
  cmake_parse_arguments(ARG "ONLY_ALONE" "LABEL;TIMEOUT" "ALONE" ${ARGN})
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D "EXE=$<TARGET_FILE:${target}>" -D "OUT=${ctest_file}"
            -D "LABEL=${ARG_LABEL}" -D "TIMEOUT=${ARG_TIMEOUT}" -D "ALONE=${ARG_ALONE}" -D "ONLY_ALONE=${ARG_ONLY_ALONE}"
            -D "WORKDIR=${CMAKE_CURRENT_BINARY_DIR}"
            -P "${CMAKE_SOURCE_DIR}/cmake/test_suites_list.cmake"
    BYPRODUCTS "${ctest_file}" VERBATIM)
  # Before the first build there is no list: a test that fails says so.
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  file(WRITE "${include_file}"
       "if(EXISTS [=[${ctest_file}]=])\n  include([=[${ctest_file}]=])\nelse()\n"
       "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
