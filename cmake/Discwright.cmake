# Helpers shared by every room's CMakeLists.txt.

function(dw_add_room room)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${room}/CMakeLists.txt)
    add_subdirectory(${room})
  endif()
endfunction()

# dw_shared_library(NAME SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A shared library (SONAME lib<NAME>.so.0) with hidden visibility; <NAME>_BUILDING is defined
# while it is compiled so its export macro can switch between export and import.
function(dw_shared_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  string(TOUPPER ${name} upper)
  target_compile_definitions(${name} PRIVATE ${upper}_BUILDING=1)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  # Installed beside other programs' libraries: a SONAME that changes with an incompatible ABI.
  set_target_properties(${name} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION 0)
endfunction()

# dw_test(NAME SOURCES ... LIBS ... [ENV VAR=VALUE ...] [LABELS ...])
# A GoogleTest binary; each test case becomes one ctest entry. Every test runs hermetic:
# real SCSI devices are off and settings, data and runtime folders are private to each test process.
function(dw_test name)
  if(NOT DW_BUILD_TESTS OR DW_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  set(env DWRIGHT_SG=off
      "DWRIGHT_SOURCE_DIR=${CMAKE_SOURCE_DIR}" "DWRIGHT_BINARY_DIR=${CMAKE_BINARY_DIR}"
      ${ARG_ENV})
  # The test binary is started through `cmake -E env` and run-test.sh (for discovery too): the
  # first sets the fixed variables (ctest's ENVIRONMENT property does not survive discovery
  # with more than one), the second gives every test process its own settings, data and
  # runtime folders.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "${CMAKE_COMMAND};-E;env;${env};${CMAKE_SOURCE_DIR}/cmake/run-test.sh;${CMAKE_BINARY_DIR}/test-home/${name}")
  gtest_discover_tests(${name} TEST_PREFIX "${name}."
    PROPERTIES LABELS "${ARG_LABELS}"
    DISCOVERY_TIMEOUT 60)
endfunction()
