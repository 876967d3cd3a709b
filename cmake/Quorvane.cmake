# Shared build helpers.

set(QV_WARNINGS -Wall -Wextra)

# Precompiled headers: two in all, shared by every target that can use them, instead of one per
# target (which, measured on a fresh clone, cost more to build than it saved and made the tree
# four times as large). One holds the Qt and standard headers the libraries include most, built
# with the libraries' options; the other adds the test framework, built with the test programs'
# options. gcc takes a header only where the options match, so each is built with the least set
# of definitions its users share. Only the headers of the system go in: the tree's own change
# too often. clang (the sanitizer and fuzz builds) refuses a header built with other
# definitions instead of falling back, so it goes without.
option(QV_PCH "Share precompiled system headers between targets (gcc)" ON)
set(QV_PCH_CORE
  <algorithm> <array> <cmath> <cstdint> <cstdio> <cstring> <exception> <functional> <map>
  <memory> <optional> <utility> <vector>
  <QBuffer> <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QDirIterator> <QElapsedTimer>
  <QEvent> <QFile> <QFileInfo> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QList>
  <QLocale> <QMimeData> <QObject> <QPair> <QPointer> <QProcess> <QRandomGenerator> <QRectF>
  <QRegularExpression> <QSaveFile> <QSet> <QSignalBlocker> <QStandardPaths> <QString>
  <QStringDecoder> <QStringList> <QTemporaryDir> <QThread> <QTimer> <QUrl> <QVariant>)
set(QV_PCH_WIDGETS
  <QAction> <QClipboard> <QColor> <QFileSystemModel> <QFont> <QFontDatabase> <QFontMetrics>
  <QGuiApplication> <QIcon> <QImage> <QImageReader> <QImageWriter> <QKeyEvent> <QMouseEvent>
  <QPainter> <QPalette> <QPixmap> <QScreen> <QTextBlock> <QTextCursor> <QTextTable>
  <QAbstractButton> <QApplication> <QBoxLayout> <QButtonGroup> <QCheckBox> <QColorDialog>
  <QComboBox> <QDialog> <QFileDialog> <QFontComboBox> <QFormLayout> <QFrame> <QGridLayout>
  <QGroupBox> <QHBoxLayout> <QHeaderView> <QLabel> <QLineEdit> <QListView> <QListWidget> <QMenu>
  <QPlainTextEdit> <QPushButton> <QRadioButton> <QScrollArea> <QScrollBar> <QSpinBox>
  <QSplitter> <QStackedWidget> <QStatusBar> <QStyle> <QTabBar> <QTabWidget> <QTableWidget>
  <QToolBar> <QToolButton> <QTreeWidget> <QVBoxLayout> <QWidget>)
set(QV_PCH_TESTS <QTest> <gtest/gtest.h>)
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(QV_PCH OFF)
endif()

# Unity build: each target's own .cpp files are compiled in batches, one compiler run per batch,
# so that the Qt and standard headers, which are most of every run's work, are read once per
# batch instead of once per file. The batch files name their sources relative to the source
# tree, so that they read the same in every clone and the compiler cache finds them.
# Sixteen files a batch: measured on a fresh clone, a compiler run's fixed part (the shared
# precompiled header, the tree's own headers, the inline code every file instantiates) is
# about 2.5 s, paid once per batch. A target may keep smaller batches (target property
# QV_UNITY_BATCH), e.g. while its files still share helper names.
option(QV_UNITY "Compile each target's sources in batches" ON)
set(QV_UNITY_FILES 16 CACHE STRING "Source files per batch of the unity build")

# Called at the end of the configure run (see qv_target_done), when every target_sources of the
# target has been seen.
function(qv_unity_now target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(bin ${target} BINARY_DIR)
  set(batch)
  set(text "")
  set(count 0)
  set(index 0)
  set(unity_files)
  get_target_property(size ${target} QV_UNITY_BATCH)
  if(NOT size)
    set(size ${QV_UNITY_FILES})
  endif()
  list(APPEND sources "")
  foreach(s IN LISTS sources)
    set(flush FALSE)
    if(s STREQUAL "")
      set(flush TRUE)
    elseif(s MATCHES "\\.cpp$")
      get_filename_component(abs "${s}" ABSOLUTE BASE_DIR "${dir}")
      get_source_file_property(alone "${abs}" TARGET_DIRECTORY ${target} QV_NO_UNITY)
      string(FIND "${abs}" "${CMAKE_BINARY_DIR}/" in_build)
      if(NOT alone AND in_build EQUAL -1)
        file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${abs}")
        list(APPEND batch "${abs}")
        string(APPEND text "#include \"${rel}\"\n")
        math(EXPR count "${count} + 1")
        if(count EQUAL size)
          set(flush TRUE)
        endif()
      endif()
    endif()
    if(flush AND count GREATER 1)
      set(unity "${bin}/${target}_unity/unity_${index}.cpp")
      set(old "")
      if(EXISTS "${unity}")
        file(READ "${unity}" old)
      endif()
      # Rewritten only when it changes, so that a configure run rebuilds nothing.
      if(NOT old STREQUAL text)
        file(WRITE "${unity}" "${text}")
      endif()
      set_source_files_properties(${batch} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
      list(APPEND unity_files "${unity}")
      math(EXPR index "${index} + 1")
    endif()
    if(flush)
      set(batch)
      set(text "")
      set(count 0)
    endif()
  endforeach()
  if(unity_files)
    target_sources(${target} PRIVATE ${unity_files})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    # gcc takes a .cpp file a batch includes for a header, and warns of every test fixture of
    # an anonymous namespace as if a header defined it.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# qv_pch_holder(<target> <headers> <options> <libs>): the holder of a shared header, a target
# of no other use, with the options and libraries (so the definitions) of the targets that
# reuse its header.
function(qv_pch_holder target headers options libs)
  if(NOT EXISTS "${CMAKE_BINARY_DIR}/qv_pch_holder.cpp")
    file(WRITE "${CMAKE_BINARY_DIR}/qv_pch_holder.cpp" "")
  endif()
  add_library(${target} OBJECT "${CMAKE_BINARY_DIR}/qv_pch_holder.cpp")
  target_compile_options(${target} PRIVATE ${QV_WARNINGS} ${options})
  target_link_libraries(${target} PRIVATE ${libs})
  target_precompile_headers(${target} PRIVATE ${headers})
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()

# moc runs only for a target whose sources (or the headers named like them, which moc reads
# too) declare a QObject or include a moc file: most test programs declare none, and their moc
# step and empty moc file would cost a second each.
function(qv_automoc_now target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(bin ${target} BINARY_DIR)
  set(files)
  foreach(s IN LISTS sources)
    get_filename_component(abs "${s}" ABSOLUTE BASE_DIR "${dir}")
    list(APPEND files "${abs}")
    if(abs MATCHES "\\.cpp$")
      string(REGEX REPLACE "\\.cpp$" "" stem "${abs}")
      foreach(ext .h .hpp .hh .hxx _p.h)
        list(APPEND files "${stem}${ext}")
      endforeach()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES files)
  foreach(f IN LISTS files)
    if(EXISTS "${f}" AND NOT IS_DIRECTORY "${f}")
      file(STRINGS "${f}" hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA|#include +[\"<][^\">]*moc")
      if(hits)
        # The target's moc file takes its precompiled header too: measured over the libraries'
        # moc files, 29 s instead of 49 s.
        return()
      endif()
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()

# Called at the end of the configure run, when every target_sources of the target has been seen.
function(qv_target_done target)
  qv_automoc_now(${target})
  if(QV_UNITY)
    qv_unity_now(${target})
  endif()
endfunction()

function(qv_unity target)
  # A deferred call reads its arguments when it runs, so the name is written into it now.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL qv_target_done [[${target}]])")
endfunction()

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
    if(QV_PCH)
      target_precompile_headers(${target} REUSE_FROM qv_pch_libraries)
    endif()
  endif()
  qv_unity(${target})
endfunction()

# The test programs' own sources are not optimised in the optimised mode: they take a third
# less time to compile, gdb shows all their locals, and the code under test (the libraries)
# stays optimised as the program has it.
set(QV_TEST_OPTIMIZE $<$<CONFIG:RelWithDebInfo>:-O0>)

if(QV_PCH)
  qv_pch_holder(qv_pch_libraries "${QV_PCH_CORE};${QV_PCH_WIDGETS}" "" Qt6::Widgets)
  qv_pch_holder(qv_pch_tests "${QV_PCH_CORE};${QV_PCH_WIDGETS};${QV_PCH_TESTS}" "${QV_TEST_OPTIMIZE}"
                "Qt6::Widgets;qv_qttest;GTest::gtest")
endif()

# qv_add_test(<target> SOURCES ... LIBS ... [NO_ENTRY]): one test program and, unless NO_ENTRY,
# one ctest entry of the same name.
function(qv_add_test target)
  cmake_parse_arguments(A "NO_ENTRY" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  target_compile_options(${target} PRIVATE ${QV_WARNINGS} ${QV_TEST_OPTIMIZE})
  target_link_libraries(${target} PRIVATE qv_test_support ${A_LIBS})
  if(QV_PCH)
    target_precompile_headers(${target} REUSE_FROM qv_pch_tests)
  endif()
  qv_unity(${target})
  if(NOT A_NO_ENTRY)
    qv_add_test_entry(${target} ${target})
  endif()
endfunction()

# qv_add_test_entry(<name> <program> [args...]): a ctest entry running a test program with the
# environment every test gets.
function(qv_add_test_entry name program)
  add_test(NAME ${name} COMMAND ${program} ${ARGN})
  set(_qv_env "QT_QPA_PLATFORM=offscreen" "QV_SOURCE_DIR=${PROJECT_SOURCE_DIR}" ${QV_SANITIZER_TEST_ENV})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${_qv_env}" TIMEOUT 1800)
endfunction()

# qv_add_x11_test_entry(<name> <program target> <gtest filter>): the on-screen tests of a program
# once more on a real X server (xvfb-run), with the environment every test gets (the sanitizers'
# settings among it). Nothing when xvfb-run is missing.
function(qv_add_x11_test_entry name program filter)
  find_program(QV_XVFB_RUN xvfb-run)
  if(NOT QV_XVFB_RUN)
    return()
  endif()
  add_test(NAME ${name}
    COMMAND ${QV_XVFB_RUN} -a -s "-screen 0 1600x1000x24" $<TARGET_FILE:${program}> --gtest_filter=${filter})
  set(_qv_env "QT_QPA_PLATFORM=xcb" "QV_SOURCE_DIR=${PROJECT_SOURCE_DIR}" ${QV_SANITIZER_TEST_ENV})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${_qv_env}" TIMEOUT 600)
endfunction()

# The GoogleTest suites a list of test sources defines, as a --gtest_filter pattern.
function(qv_gtest_suites out)
  set(suites)
  foreach(f ${ARGN})
    file(STRINGS ${f} lines REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
    foreach(l ${lines})
      string(REGEX REPLACE "^[A-Z_]+\\( *([A-Za-z0-9_]+).*" "\\1" suite "${l}")
      list(APPEND suites "*${suite}.*")
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  list(JOIN suites ":" filter)
  set(${out} "${filter}" PARENT_SCOPE)
endfunction()

# qv_add_layer_tests(NAME <entry> SOURCES ... LIBS ...): adds a folder's tests to its layer's
# shared test program, which qv_finish_layer_tests(<target>) then makes: one program links once,
# and each folder keeps a ctest entry of its own name running its own suites.
function(qv_add_layer_tests)
  cmake_parse_arguments(A "" "NAME" "SOURCES;LIBS" ${ARGN})
  set(files)
  foreach(s ${A_SOURCES})
    list(APPEND files ${CMAKE_CURRENT_SOURCE_DIR}/${s})
  endforeach()
  qv_gtest_suites(filter ${files})
  set_property(GLOBAL APPEND PROPERTY QV_LAYER_TEST_SOURCES ${files})
  set_property(GLOBAL APPEND PROPERTY QV_LAYER_TEST_LIBS ${A_LIBS})
  set_property(GLOBAL APPEND PROPERTY QV_LAYER_TEST_ENTRIES "${A_NAME}=${filter}")
endfunction()

function(qv_finish_layer_tests target)
  get_property(sources GLOBAL PROPERTY QV_LAYER_TEST_SOURCES)
  get_property(libs GLOBAL PROPERTY QV_LAYER_TEST_LIBS)
  get_property(entries GLOBAL PROPERTY QV_LAYER_TEST_ENTRIES)
  if(sources)
    qv_add_test(${target} SOURCES ${sources} LIBS ${libs} NO_ENTRY)
    foreach(e ${entries})
      string(REGEX REPLACE "=.*" "" name "${e}")
      string(REGEX REPLACE "^[^=]*=" "" filter "${e}")
      qv_add_test_entry(${name} ${target} --gtest_filter=${filter})
    endforeach()
  endif()
  set_property(GLOBAL PROPERTY QV_LAYER_TEST_SOURCES)
  set_property(GLOBAL PROPERTY QV_LAYER_TEST_LIBS)
  set_property(GLOBAL PROPERTY QV_LAYER_TEST_ENTRIES)
endfunction()

# The shared precompiled header for a program built with the libraries' options (benchmarks,
# demo programs): measured over the benchmarks and demos, a third less compile time.
function(qv_pch_reuse target holder)
  if(QV_PCH)
    target_precompile_headers(${target} REUSE_FROM ${holder})
  endif()
endfunction()

# qv_add_bench(<target> SOURCES ... LIBS ...): left out of the default build; `make bench`
# (the target "bench") builds them all.
function(qv_add_bench target)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} EXCLUDE_FROM_ALL ${A_SOURCES})
  target_compile_options(${target} PRIVATE ${QV_WARNINGS})
  target_link_libraries(${target} PRIVATE benchmark::benchmark ${A_LIBS})
  qv_pch_reuse(${target} qv_pch_libraries)
  qv_unity(${target})
  qv_extra_target(bench ${target})
endfunction()

# qv_add_demo(<target> SOURCES ... LIBS ...): programs for looking at forms as real windows;
# not run by ctest, left out of the default build; `make demos` builds them.
function(qv_add_demo target)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} EXCLUDE_FROM_ALL ${A_SOURCES})
  target_compile_options(${target} PRIVATE ${QV_WARNINGS})
  target_link_libraries(${target} PRIVATE ${A_LIBS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/mainwindow)
  qv_pch_reuse(${target} qv_pch_libraries)
  qv_unity(${target})
  qv_extra_target(demos ${target})
endfunction()

# The collecting targets "bench" and "demos", made on first use.
function(qv_extra_target collector target)
  if(NOT TARGET ${collector})
    add_custom_target(${collector})
  endif()
  add_dependencies(${collector} ${target})
endfunction()

# Test programs of one file each cost a compiler run and a link of their own. A folder can
# group them instead: qv_add_grouped_test(<entry> GROUP <program> SOURCES ... LIBS ...
# [INCLUDES ...] [DEPENDS ...] [X11 <pattern>]) adds the file's tests to the program <program>,
# which qv_finish_test_group(<program>) then makes; every file keeps its ctest entry of the
# same name, running exactly the tests its file defines, and with X11 an entry <entry>_x11
# running those of them the pattern names on a real X server.
function(qv_test_patterns out)
  set(patterns)
  foreach(f ${ARGN})
    if(NOT f MATCHES "\\.cpp$")
      continue()
    endif()
    file(READ ${f} text)
    string(REGEX MATCHALL "(^|\n)[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST)\\([ \t\r\n]*[A-Za-z0-9_]+[ \t\r\n]*,[ \t\r\n]*[A-Za-z0-9_]+"
           hits "${text}")
    foreach(h ${hits})
      string(REGEX REPLACE "^[ \t\r\n]*([A-Z_]+)\\([ \t\r\n]*([A-Za-z0-9_]+)[ \t\r\n]*,[ \t\r\n]*([A-Za-z0-9_]+)$"
             "\\1;\\2;\\3" parts "${h}")
      list(GET parts 0 kind)
      list(GET parts 1 suite)
      list(GET parts 2 test)
      if(kind STREQUAL "TEST_P")
        list(APPEND patterns "*/${suite}.${test}/*")
      elseif(kind STREQUAL "TYPED_TEST")
        list(APPEND patterns "${suite}/*.${test}")
      else()
        list(APPEND patterns "${suite}.${test}")
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES patterns)
  set(${out} "${patterns}" PARENT_SCOPE)
endfunction()

function(qv_add_grouped_test name)
  cmake_parse_arguments(A "" "GROUP;X11" "SOURCES;LIBS;INCLUDES;DEPENDS" ${ARGN})
  set(files)
  foreach(s ${A_SOURCES})
    get_filename_component(abs "${s}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND files "${abs}")
  endforeach()
  qv_test_patterns(patterns ${files})
  if(NOT patterns)
    message(FATAL_ERROR "qv_add_grouped_test(${name}): no tests found in ${A_SOURCES}")
  endif()
  set(g QV_TEST_GROUP_${A_GROUP})
  set_property(GLOBAL APPEND PROPERTY ${g}_SOURCES ${files})
  set_property(GLOBAL APPEND PROPERTY ${g}_LIBS ${A_LIBS})
  set_property(GLOBAL APPEND PROPERTY ${g}_INCLUDES ${A_INCLUDES})
  set_property(GLOBAL APPEND PROPERTY ${g}_DEPENDS ${A_DEPENDS})
  set_property(GLOBAL APPEND PROPERTY ${g}_ENTRIES ${name})
  string(REPLACE ";" ":" filter "${patterns}")
  set_property(GLOBAL PROPERTY ${g}_FILTER_${name} "${filter}")
  if(A_X11)
    # The pattern as a regular expression over "Suite.Test".
    string(REPLACE "." "\\." rx "${A_X11}")
    string(REPLACE "*" ".*" rx "${rx}")
    set(x11)
    foreach(p ${patterns})
      string(REGEX REPLACE "^\\*/|/\\*$" "" plain "${p}")
      string(REGEX REPLACE "/\\*\\." "." plain "${plain}")
      if(plain MATCHES "^${rx}$")
        list(APPEND x11 "${p}")
      endif()
    endforeach()
    if(NOT x11)
      message(FATAL_ERROR "qv_add_grouped_test(${name}): no test matches X11 ${A_X11}")
    endif()
    string(REPLACE ";" ":" x11 "${x11}")
    set_property(GLOBAL PROPERTY ${g}_X11_${name} "${x11}")
  endif()
endfunction()

function(qv_finish_test_group program)
  set(g QV_TEST_GROUP_${program})
  foreach(k SOURCES LIBS INCLUDES DEPENDS ENTRIES)
    get_property(${k} GLOBAL PROPERTY ${g}_${k})
  endforeach()
  # A partial build may hold none of its files.
  if(NOT ENTRIES)
    return()
  endif()
  list(REMOVE_DUPLICATES SOURCES)
  list(REMOVE_DUPLICATES LIBS)
  qv_add_test(${program} SOURCES ${SOURCES} LIBS ${LIBS} NO_ENTRY)
  if(INCLUDES)
    list(REMOVE_DUPLICATES INCLUDES)
    target_include_directories(${program} PRIVATE ${INCLUDES})
  endif()
  if(DEPENDS)
    list(REMOVE_DUPLICATES DEPENDS)
    add_dependencies(${program} ${DEPENDS})
  endif()
  foreach(name ${ENTRIES})
    get_property(filter GLOBAL PROPERTY ${g}_FILTER_${name})
    qv_add_test_entry(${name} ${program} --gtest_filter=${filter})
    get_property(x11 GLOBAL PROPERTY ${g}_X11_${name})
    if(x11)
      qv_add_x11_test_entry(${name}_x11 ${program} ${x11})
    endif()
  endforeach()
endfunction()
