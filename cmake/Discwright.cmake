# Helpers shared by every room's CMakeLists.txt.

function(dw_add_room room)
  add_subdirectory(${room})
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

# dw_room_tests(PREFIX LIBS ... [DIR folder] [SOURCES ...] [INCLUDES ...] [ENV ...] [DEPENDS ...]
#               [DEFINITIONS ...])
# One test binary PREFIX_<name> per <name>_test.cpp of the room's tests folder (DIR, default
# tests/), each with the extra SOURCES, include folders, environment, targets it needs built
# first (a command module the drive layer loads at run time, a program it runs) and definitions.
function(dw_room_tests prefix)
  cmake_parse_arguments(ARG "" "DIR" "LIBS;SOURCES;INCLUDES;ENV;DEPENDS;DEFINITIONS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  endif()
  file(GLOB test_sources CONFIGURE_DEPENDS ${ARG_DIR}/*_test.cpp)
  foreach(test_source ${test_sources})
    get_filename_component(test_name ${test_source} NAME_WE)
    string(REGEX REPLACE "_test$" "" test_name ${test_name})
    set(target ${prefix}_${test_name})
    dw_test(${target} SOURCES ${test_source} ${ARG_SOURCES} LIBS ${ARG_LIBS} ENV ${ARG_ENV})
    if(NOT TARGET ${target})
      continue()  # tests are not built
    endif()
    if(ARG_INCLUDES)
      target_include_directories(${target} PRIVATE ${ARG_INCLUDES})
    endif()
    if(ARG_DEPENDS)
      add_dependencies(${target} ${ARG_DEPENDS})
    endif()
    if(ARG_DEFINITIONS)
      target_compile_definitions(${target} PRIVATE ${ARG_DEFINITIONS})
    endif()
  endforeach()
endfunction()
