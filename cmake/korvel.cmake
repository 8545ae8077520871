# Build speed defaults, applied by korvel_library(), korvel_test() and korvel_bench() to every target.
#
# Precompiled headers: one header set, compiled once for the libraries (korvel_pch) and once more
# with the test framework for the tests (korvel_test_pch); every other target reuses those two
# instead of compiling its own. The compiler cache takes them with the sloppiness settings of the
# top CMakeLists.txt.
option(KORVEL_PCH "Precompiled headers shared between targets" ON)
# Unity builds: a target's sources compiled a batch at a time, so each batch parses the project
# headers once and the compiler's fixed cost is paid once. Batches of 8 measured as cheap as larger
# ones for the libraries of large sources and keep the chain of libraries on two jobs. A test
# source whose private helpers would meet another's of the same name in a batch keeps them in a
# namespace named after the file.
option(KORVEL_UNITY "Unity builds of the project's targets" ON)
set(KORVEL_UNITY_BATCH 8 CACHE STRING "Sources per unity batch")

set(KORVEL_PCH_HEADERS
  <algorithm> <cmath> <cstdint> <cstring> <functional> <map> <memory> <optional> <set> <string>
  <utility> <variant> <vector>
  <QtCore/QByteArray> <QtCore/QDate> <QtCore/QDateTime> <QtCore/QDir> <QtCore/QFile>
  <QtCore/QFileInfo> <QtCore/QHash> <QtCore/QList> <QtCore/QMap> <QtCore/QObject>
  <QtCore/QPointer> <QtCore/QRegularExpression> <QtCore/QSet> <QtCore/QString>
  <QtCore/QStringList> <QtCore/QTextStream> <QtCore/QVariant>
  <QtGui/QColor> <QtGui/QFont> <QtGui/QImage> <QtGui/QKeyEvent> <QtGui/QPainter>
  <QtWidgets/QApplication> <QtWidgets/QCheckBox> <QtWidgets/QComboBox> <QtWidgets/QFrame>
  <QtWidgets/QHeaderView> <QtWidgets/QLabel> <QtWidgets/QLineEdit> <QtWidgets/QPlainTextEdit>
  <QtWidgets/QPushButton> <QtWidgets/QTableView> <QtWidgets/QTabWidget> <QtWidgets/QWidget>)
set(KORVEL_PCH_QT Qt6::Core Qt6::Gui Qt6::Widgets)
# Test sources are compiled without optimisation and with line tables only: they run once per
# build, the code they test stays optimised in its libraries, and -O2 -g made each test unit cost
# two to three times as much to compile. The tests' precompiled header is made with the same flags.
if(KORVEL_DEBUG_INFO)
  set(KORVEL_TEST_COMPILE_OPTIONS "$<$<NOT:$<CONFIG:Debug>>:-O0>" "$<$<NOT:$<CONFIG:Debug>>:-g1>")
else()
  set(KORVEL_TEST_COMPILE_OPTIONS "$<$<NOT:$<CONFIG:Debug>>:-O0>")
endif()

# The compiler takes a precompiled header only where every macro defined when it was made is
# defined alike: the producers get the Qt include paths and QT_NO_DEBUG but none of the per-module
# QT_*_LIB macros, which some targets lack and the headers never read.
function(korvel_pch_producer name)
  add_library(${name} STATIC ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/pch.cpp)
  foreach(qt IN LISTS KORVEL_PCH_QT)
    target_include_directories(${name} SYSTEM PRIVATE $<TARGET_PROPERTY:${qt},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  target_compile_definitions(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:QT_NO_DEBUG>)
  target_compile_options(${name} PRIVATE $<TARGET_PROPERTY:Qt6::Core,INTERFACE_COMPILE_OPTIONS>)
  set_target_properties(${name} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
  target_precompile_headers(${name} PRIVATE ${ARGN})
endfunction()

if(KORVEL_PCH)
  korvel_pch_producer(korvel_pch ${KORVEL_PCH_HEADERS})
  korvel_pch_producer(korvel_test_pch ${KORVEL_PCH_HEADERS} <gtest/gtest.h>)
  # The test framework's own macro, which every test target has through GTest::gtest.
  target_compile_definitions(korvel_test_pch PRIVATE $<TARGET_PROPERTY:GTest::gtest,INTERFACE_COMPILE_DEFINITIONS>)
  target_compile_options(korvel_test_pch PRIVATE $<TARGET_PROPERTY:GTest::gtest,INTERFACE_COMPILE_OPTIONS>)
  target_include_directories(korvel_test_pch SYSTEM PRIVATE $<TARGET_PROPERTY:GTest::gtest,INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_options(korvel_test_pch PRIVATE ${KORVEL_TEST_COMPILE_OPTIONS})
endif()

# AUTOMOC scans every target and compiles a moc unit for each, even where no source declares a
# meta-object: about two seconds of a cold build per target. A target none of whose sources (nor
# the header beside each) holds a Qt meta-object macro goes without it; a macro added later turns
# it back on at the next configure.
function(korvel_automoc_where_needed target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\$<")
      return()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} OUTPUT_VARIABLE path)
    set(files ${path})
    if(path MATCHES "\\.(cpp|cc|cxx)$")
      string(REGEX REPLACE "\\.[^.]+$" ".h" header ${path})
      list(APPEND files ${header})
    endif()
    foreach(file IN LISTS files)
      if(EXISTS ${file})
        file(STRINGS ${file} macro REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA" LIMIT_COUNT 1)
        if(macro)
          return()
        endif()
      endif()
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()

# korvel_build_defaults(TARGET [TEST]): the shared precompiled header (the tests' one with TEST)
# and the unity build. A target keeps one of its sources out of the batches with the source
# property SKIP_UNITY_BUILD_INCLUSION.
function(korvel_build_defaults target)
  cmake_parse_arguments(K "TEST" "" "" ${ARGN})
  if(K_TEST)
    target_compile_options(${target} PRIVATE ${KORVEL_TEST_COMPILE_OPTIONS})
  endif()
  if(KORVEL_PCH)
    set(producer korvel_pch)
    if(K_TEST)
      set(producer korvel_test_pch)
    endif()
    target_precompile_headers(${target} REUSE_FROM ${producer})
    # Where the precompiled header does not fit (other flags), the compiler reads the headers
    # themselves: the target needs their include paths.
    foreach(qt IN LISTS KORVEL_PCH_QT)
      target_include_directories(${target} SYSTEM PRIVATE $<TARGET_PROPERTY:${qt},INTERFACE_INCLUDE_DIRECTORIES>)
    endforeach()
  endif()
  if(KORVEL_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KORVEL_UNITY_BATCH})
  endif()
  # Once every folder has added its sources to the target.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL korvel_automoc_where_needed [[${target}]])")
endfunction()

# korvel_library(NAME [SHARED] SOURCES ... [LIBS ...]): a static library of one area.
# SHARED is for the pieces that must exist once in a process although both the host and the
# module use them (the values layer and the database engine, whose sessions cross between them).
function(korvel_library name)
  cmake_parse_arguments(K "SHARED" "" "SOURCES;LIBS;PUBLIC_INCLUDES" ${ARGN})
  if(K_SHARED)
    add_library(${name} SHARED ${K_SOURCES})
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  else()
    add_library(${name} STATIC ${K_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${K_LIBS})
  korvel_build_defaults(${name})
  set_property(GLOBAL APPEND PROPERTY KORVEL_LIBRARIES ${name})
endfunction()

# korvel_test(NAME SOURCES ... [LIBS ...]): one GoogleTest binary of an area, run by CTest.
# Each binary runs with the offscreen Qt platform, so tests need no display.
# Sanitizer builds run several times slower and raise the limit.
set(KORVEL_TEST_TIMEOUT 1800 CACHE STRING "CTest time limit of each test binary, in seconds")
function(korvel_test name)
  cmake_parse_arguments(K "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${K_SOURCES})
  target_link_libraries(${name} PRIVATE korvel_test_support ${K_LIBS})
  korvel_build_defaults(${name} TEST)
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KORVEL_SOURCE_DIR=${CMAKE_SOURCE_DIR};KORVEL_BINARY_DIR=${CMAKE_BINARY_DIR}"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    TIMEOUT ${KORVEL_TEST_TIMEOUT})
endfunction()

# korvel_bench(NAME SOURCES ... [LIBS ...]): a Google Benchmark binary. CTest runs it once, every
# case with the least time (scripts/bench_smoke.sh), so that none rots; figures come from running it
# by hand.
function(korvel_bench name)
  cmake_parse_arguments(K "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT benchmark_FOUND)
    return()
  endif()
  add_executable(${name} ${K_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark benchmark::benchmark_main ${K_LIBS})
  korvel_build_defaults(${name})
  add_test(NAME bench_smoke_${name} COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/bench_smoke.sh $<TARGET_FILE:${name}>)
  set_tests_properties(bench_smoke_${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KORVEL_SOURCE_DIR=${CMAKE_SOURCE_DIR};KORVEL_BINARY_DIR=${CMAKE_BINARY_DIR}"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    TIMEOUT ${KORVEL_TEST_TIMEOUT})
endfunction()
