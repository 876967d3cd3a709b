# Shared build helpers.

set(QV_WARNINGS -Wall -Wextra)

# Qt headers every library includes; precompiled once per library.
set(QV_PCH_HEADERS
  <QtCore/QString> <QtCore/QStringList> <QtCore/QByteArray> <QtCore/QVector>
  <QtCore/QList> <QtCore/QHash> <QtCore/QMap> <QtCore/QFile> <QtCore/QDir>
  <QtCore/QFileInfo> <QtCore/QDateTime> <QtCore/QVariant>
  <memory> <vector> <string> <functional> <optional>)
set(QV_PCH_WIDGET_HEADERS <QtWidgets/QWidget> <QtWidgets/QDialog> <QtGui/QPainter>)

function(qv_component_enabled folder out)
  if(QV_COMPONENTS STREQUAL "")
    set(${out} TRUE PARENT_SCOPE)
    return()
  endif()
  list(FIND QV_COMPONENTS "${folder}" idx)
  if(idx GREATER -1)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Adds the listed sub-folders that exist and are enabled.
function(qv_add_folders prefix)
  foreach(dir ${ARGN})
    if(prefix STREQUAL "")
      set(name "${dir}")
    else()
      set(name "${prefix}/${dir}")
    endif()
    qv_component_enabled("${name}" _qv_enabled)
    if(_qv_enabled AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# qv_add_library(<target> SOURCES ... [LIBS ...] [WIDGETS])
function(qv_add_library target)
  cmake_parse_arguments(A "WIDGETS" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} STATIC ${A_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${target} PRIVATE ${QV_WARNINGS})
  target_link_libraries(${target} PUBLIC Qt6::Core ${A_LIBS})
  if(A_WIDGETS)
    target_link_libraries(${target} PUBLIC Qt6::Widgets)
    target_precompile_headers(${target} PRIVATE ${QV_PCH_HEADERS} ${QV_PCH_WIDGET_HEADERS})
  else()
    target_precompile_headers(${target} PRIVATE ${QV_PCH_HEADERS})
  endif()
endfunction()

# qv_add_test(<target> SOURCES ... LIBS ...): one test program, one ctest entry.
function(qv_add_test target)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  target_compile_options(${target} PRIVATE ${QV_WARNINGS})
  target_link_libraries(${target} PRIVATE qv_test_support ${A_LIBS})
  # Own precompiled header: Qt's test module defines a per-folder macro, so one shared
  # header cannot be reused across test programs.
  target_precompile_headers(${target} PRIVATE ${QV_PCH_HEADERS} <gtest/gtest.h>)
  add_test(NAME ${target} COMMAND ${target})
  set(_qv_env "QT_QPA_PLATFORM=offscreen" "QV_SOURCE_DIR=${PROJECT_SOURCE_DIR}" ${QV_SANITIZER_TEST_ENV})
  set_tests_properties(${target} PROPERTIES ENVIRONMENT "${_qv_env}" TIMEOUT 1800)
endfunction()

# qv_add_bench(<target> SOURCES ... LIBS ...)
function(qv_add_bench target)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  target_compile_options(${target} PRIVATE ${QV_WARNINGS})
  target_link_libraries(${target} PRIVATE benchmark::benchmark ${A_LIBS})
endfunction()
