# Helpers shared by every folder's CMakeLists.txt.

set(SUITE_WARNINGS -Wall -Wextra -Werror)
# GCC 12 reports false -Wrestrict, -Wstringop-overflow and -Warray-bounds
# errors on std::string concatenation at -O3 (its bugs 105329 and 105651:
# "text" + std::string&& in a Release build).  Real overflows are caught at
# run time by the sanitizer build's tests.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND SUITE_WARNINGS -Wno-restrict -Wno-stringop-overflow -Wno-array-bounds)
endif()

if(SUITE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The sanitizer build exists to run the tests; nothing in it is timed (the
# benchmarks have a Release build of their own).  GCC spends most of such a
# build generating code: at -O1 with line tables a unit of ours compiles in
# little more than half the time of -O2 -g, and sanitizer reports still name
# file and line.
option(SUITE_QUICK_CODE "Compile the code under test with -O1 -g1 in a sanitizer RelWithDebInfo build" ON)
if(SUITE_SANITIZE AND SUITE_QUICK_CODE)
  add_compile_options($<$<CONFIG:RelWithDebInfo>:-O1> $<$<CONFIG:RelWithDebInfo>:-g1>)
endif()

# The sanitizer build links a few dozen large executables; lld links them in
# a fraction of the time of the default linker.  Used when present.
if(SUITE_SANITIZE)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" SUITE_HAVE_LLD)
  if(SUITE_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Precompiled headers for the big window targets.  The Qt (and GoogleTest)
# headers cost every unit that includes them seconds of parsing; a target of
# many such units parses them once.  Only headers from outside the house go
# in, so an edit of ours never rebuilds them.  Each target gets its own: the
# test targets differ in Qt modules and definitions, and GCC refuses a
# precompiled header made under other definitions.
option(SUITE_PCH "Precompile the Qt and GoogleTest headers of the big window targets" ON)
set(SUITE_PCH_WINDOWS
  <algorithm> <functional> <map> <memory> <string> <vector>
  <QAction> <QApplication> <QDialog> <QLabel> <QLineEdit> <QMenu> <QMessageBox>
  <QObject> <QPainter> <QPushButton> <QSettings> <QString> <QTimer> <QWidget>)
set(SUITE_PCH_TESTS <gtest/gtest.h> <QTest>)

# suite_precompile_windows(target [TEST]): target's units start from the
# precompiled window headers (and the test ones with TEST).
function(suite_precompile_windows target)
  cmake_parse_arguments(ARG "TEST" "" "" ${ARGN})
  if(NOT SUITE_PCH OR NOT TARGET ${target})
    return()
  endif()
  set(headers ${SUITE_PCH_WINDOWS})
  if(ARG_TEST)
    list(APPEND headers ${SUITE_PCH_TESTS})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# Unity builds for targets of many small units: a few units compiled as one
# share the parsing of their common headers (Qt's, GoogleTest's, the
# database's), which took half of each unit's time.  A unit whose internal
# names another unit of its target uses too, or which includes a header that
# leaves macros behind (X11), is compiled on its own.
option(SUITE_UNITY "Compile the small units of libraries and tests in batches" ON)

# suite_unity(target [BATCH n] [APART units...]): target's units compiled n
# at a time (8); the APART units, whose internal names another unit of the
# target uses too, on their own.
function(suite_unity target)
  cmake_parse_arguments(ARG "" "BATCH" "APART" ${ARGN})
  if(NOT SUITE_UNITY OR NOT TARGET ${target})
    return()
  endif()
  if(NOT ARG_BATCH)
    set(ARG_BATCH 8)
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ARG_BATCH})
  # A batched unit is taken for a header, so GCC would warn of every class
  # whose base or member lives in an anonymous namespace (test fixtures).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  if(ARG_APART)
    set_source_files_properties(${ARG_APART} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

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

option(SUITE_QUICK_TESTS "Compile the test units themselves with -O0 -g1 in RelWithDebInfo" ON)

# suite_test(name SOURCES ... LIBS ... [TIMEOUT s] [SHARDS n] [COST s] [ENV ...]
#            [APART units...])
# One GoogleTest executable per subsystem, registered with CTest as one test
# (run from its source folder so fixtures under tests/data resolve).  With
# SHARDS n it is registered as n entries (name_1ofn ...), each running its
# share of the tests through GoogleTest's sharding, so that a long executable
# keeps several cores busy and each share stays well inside TIMEOUT.  COST,
# the executable's usual seconds, lets CTest start the long ones first on a
# fresh build, before it has timings of its own.  Sharding is inherited by
# every process a test starts: a test that runs the test program again for
# one test drops it from the child's environment (tests/common/OtherScreen.h
# does; suite_desktop_tests' screen pictures do not, so it stays whole).
# browsers_test stays whole too: its shards would run several browser desktops
# (Xvfb, openbox, the real programs) at once, and their activation tests then
# time out on a loaded machine.  The units are compiled six at a time (a test
# unit spends half its time parsing GoogleTest and the headers it shares with
# its neighbours); APART names the units whose internal helpers share a name
# with another unit's.
function(suite_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT;SHARDS;COST" "SOURCES;LIBS;ENV;APART" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${SUITE_WARNINGS})
  suite_unity(${name} BATCH 6 APART ${ARG_APART})
  # A test unit's own code is assertion macros expanded by the hundred, then
  # instrumented by the sanitizers, and runs once: unoptimised with line
  # tables it compiles in half the time of -O1 and a third of -O2 -g, while
  # the work it drives runs in the libraries under test.  Sanitizer reports
  # still name file and line.
  if(SUITE_QUICK_TESTS)
    target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O0 -g1>)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} suite_test_common GTest::gtest GTest::gmock GTest::gtest_main)
  set(env "SUITE_SOURCE_DIR=${PROJECT_SOURCE_DIR}" "SUITE_BINARY_DIR=${PROJECT_BINARY_DIR}"
          "QT_QPA_PLATFORM=offscreen" "ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1"
          "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1" ${ARG_ENV})
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
    set(entries ${name})
  else()
    set(entries "")
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(index RANGE ${last})
      math(EXPR number "${index} + 1")
      set(entry ${name}_${number}of${ARG_SHARDS})
      add_test(NAME ${entry} COMMAND ${name})
      set(shard_env ${env} "GTEST_TOTAL_SHARDS=${ARG_SHARDS}" "GTEST_SHARD_INDEX=${index}")
      set_tests_properties(${entry} PROPERTIES ENVIRONMENT "${shard_env}")
      list(APPEND entries ${entry})
    endforeach()
  endif()
  if(ARG_TIMEOUT)
    set_tests_properties(${entries} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  endif()
  if(ARG_COST)
    list(LENGTH entries count)
    math(EXPR cost "${ARG_COST} / ${count}")
    set_tests_properties(${entries} PROPERTIES COST ${cost})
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
