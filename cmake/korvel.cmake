# Shared build helpers of the project.

# Precompiled Qt headers keep the many Qt-using sources quick to build.
# Off by default: one precompiled header per target costs more than it saves, and the compiler
# cache cannot share precompiled headers between checkouts.
option(KORVEL_PCH "Precompiled Qt headers per target" OFF)
function(korvel_qt_pch target)
  if(NOT KORVEL_PCH)
    return()
  endif()
  target_precompile_headers(${target} PRIVATE
    <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant> <QtCore/QList>
    <QtCore/QHash> <QtCore/QMap> <QtCore/QDateTime> <QtCore/QObject>
    <memory> <vector> <string> <functional>)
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
  korvel_qt_pch(${name})
  set_property(GLOBAL APPEND PROPERTY KORVEL_LIBRARIES ${name})
endfunction()

# korvel_test(NAME SOURCES ... [LIBS ...]): one GoogleTest binary of an area, run by CTest.
# Each binary runs with the offscreen Qt platform, so tests need no display.
function(korvel_test name)
  cmake_parse_arguments(K "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${K_SOURCES})
  target_link_libraries(${name} PRIVATE korvel_test_support ${K_LIBS})
  korvel_qt_pch(${name})
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KORVEL_SOURCE_DIR=${CMAKE_SOURCE_DIR};KORVEL_BINARY_DIR=${CMAKE_BINARY_DIR}"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    TIMEOUT 600)
endfunction()

# korvel_bench(NAME SOURCES ... [LIBS ...]): a Google Benchmark binary (not run by CTest).
function(korvel_bench name)
  cmake_parse_arguments(K "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT benchmark_FOUND)
    return()
  endif()
  add_executable(${name} ${K_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark benchmark::benchmark_main ${K_LIBS})
endfunction()
