# Helpers shared by every room's CMakeLists.txt.

function(dw_add_room room)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${room}/CMakeLists.txt)
    add_subdirectory(${room})
  endif()
endfunction()

# dw_shared_library(NAME SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A shared library with hidden visibility; <NAME>_BUILDING is defined while it is compiled so
# its export macro can switch between export and import.
function(dw_shared_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  string(TOUPPER ${name} upper)
  target_compile_definitions(${name} PRIVATE ${upper}_BUILDING=1)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# dw_test(NAME SOURCES ... LIBS ... [ENV VAR=VALUE ...] [LABELS ...])
# A GoogleTest binary; each test case becomes one ctest entry. Every test runs hermetic:
# real SCSI devices are off and settings go to a private folder unless the test says otherwise.
function(dw_test name)
  if(NOT DW_BUILD_TESTS OR DW_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  set(env DWRIGHT_SG=off "DWRIGHT_CONFIG_DIR=${CMAKE_BINARY_DIR}/test-home/${name}/config"
      "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/${name}/config"
      "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/${name}/data"
      "XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/test-home/${name}/run"
      "DWRIGHT_SOURCE_DIR=${CMAKE_SOURCE_DIR}" "DWRIGHT_BINARY_DIR=${CMAKE_BINARY_DIR}"
      ${ARG_ENV})
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-home/${name}/config
       ${CMAKE_BINARY_DIR}/test-home/${name}/data ${CMAKE_BINARY_DIR}/test-home/${name}/run)
  # ctest's ENVIRONMENT property does not survive test discovery with more than one variable,
  # so the test binary is started through `cmake -E env` instead (used for discovery too).
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;${env}")
  gtest_discover_tests(${name} TEST_PREFIX "${name}."
    PROPERTIES LABELS "${ARG_LABELS}"
    DISCOVERY_TIMEOUT 60)
endfunction()
