# Helpers shared by every folder's CMakeLists.txt.

set(SUITE_WARNINGS -Wall -Wextra -Werror)
# GCC 12 reports false -Wrestrict errors on std::string concatenation at -O3
# (its bug 105329); the warning is useless there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND SUITE_WARNINGS -Wno-restrict)
endif()

if(SUITE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# suite_library(name [QT] SOURCES ... [LIBS ...])
# A static library of our own code with warnings as errors.  Includes name
# the header's folder from the root (#include "circuit/database/CircuitDatabase.h").
function(suite_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${SUITE_WARNINGS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${ARG_INCLUDES})
  if(ARG_LIBS)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  endif()
endfunction()

# suite_test(name SOURCES ... LIBS ...)
# One GoogleTest executable per subsystem, registered with CTest as one test
# (run from its source folder so fixtures under tests/data resolve).
function(suite_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${SUITE_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} suite_test_common GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set(env "SUITE_SOURCE_DIR=${PROJECT_SOURCE_DIR}" "SUITE_BINARY_DIR=${PROJECT_BINARY_DIR}"
          "QT_QPA_PLATFORM=offscreen" "ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1"
          "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1" ${ARG_ENV})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
  if(ARG_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  endif()
endfunction()

# suite_tool(name SOURCES ... LIBS ...): a command-line driver used by tests.
function(suite_tool name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${SUITE_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tools)
endfunction()

# suite_bench(name SOURCES ... LIBS ...): a Google Benchmark program.
function(suite_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${SUITE_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endfunction()
