# zr_add_test(name LABEL unit|gl|al|e2e SOURCES files... LIBS targets...)
# One GoogleTest executable; its cases are discovered when CTest runs, so
# building never needs a display or a sound device.
find_package(GTest REQUIRED)
include(GoogleTest)

function(zr_add_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_LABEL)
    message(FATAL_ERROR "zr_add_test(${name}): LABEL is required")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main zr_compile_options)
  target_compile_definitions(${name} PRIVATE ZR_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/data"
                                             ZR_TEST_FIXTURE_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT "ZANDRELO_NO_DIALOG=1")
endfunction()
