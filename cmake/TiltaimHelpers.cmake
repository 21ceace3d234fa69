# tiltaim_library(NAME SOURCES ... [DEPS ...]): a static library with src/ as include root.
function(tiltaim_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE tiltaim_warnings)
endfunction()

# tiltaim_test(NAME SOURCES ... [DEPS ...]): a GoogleTest executable; every test case runs in its
# own process, so the process-wide state of components never leaks from one case to the next.
# Tests see TILTAIM_SOURCE_DIR as a macro and the program's path in the TILTAIM_BINARY variable.
function(tiltaim_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main tiltaim_warnings)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  target_compile_definitions(${name} PRIVATE TILTAIM_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set(props TIMEOUT ${ARG_TIMEOUT})
  if(TARGET tiltaim)
    # One variable only: a list would not survive gtest_discover_tests' generated script.
    list(APPEND props ENVIRONMENT "TILTAIM_BINARY=$<TARGET_FILE:tiltaim>")
    add_dependencies(${name} tiltaim)
  endif()
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()
