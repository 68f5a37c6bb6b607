# zr_add_test(name LABEL unit|gl|al|e2e SOURCES files... LIBS targets...)
# One GoogleTest executable; its cases are discovered when CTest runs, so
# building never needs a display or a sound device.
zr_require_module(GTest libgtest-dev)
if(NOT TARGET GTest::gmock)
  message(FATAL_ERROR "GMock not found: install the Debian package 'libgmock-dev' (scripts/install-deps.sh)")
endif()
include(GoogleTest)

function(zr_add_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_LABEL)
    message(FATAL_ERROR "zr_add_test(${name}): LABEL is required")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main zr_compile_options)
  # Helpers every test may use (the thread's processor clock).
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_compile_definitions(${name} PRIVATE ZR_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/data"
                                             ZR_TEST_FIXTURE_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  # Unit tests keep leak checking on; the suppressions of system libraries'
  # caches come with them, so ctest alone runs them as scripts/test.sh does.
  # (One value per property: discovery flattens lists.)
  set(leaks "")
  if(ARG_LABEL STREQUAL "unit")
    set(leaks ENVIRONMENT_MODIFICATION "LSAN_OPTIONS=set:suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
  endif()
  # End-to-end tests look at the whole screen: no other test's window may share it.
  set(alone "")
  if(ARG_LABEL STREQUAL "e2e")
    set(alone RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT "ZANDRELO_NO_DIALOG=1" ${leaks} ${alone})
endfunction()
