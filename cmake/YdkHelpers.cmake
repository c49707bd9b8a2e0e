# Shared build helpers: precompiled Qt headers for the layer libraries, and one way to
# declare tests, fuzz targets and benchmarks so that each links only what it names.

# The target that compiles a shared set of precompiled headers, made on first use: an object
# library of one empty source in folder, linked to libs for their include paths and macros.
function(ydk_header_owner owner folder libs headers)
  if(TARGET ${owner})
    return()
  endif()
  set(source ${folder}/${owner}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Compiles a shared set of precompiled headers.\n")
  add_library(${owner} OBJECT ${source})
  set_target_properties(${owner} PROPERTIES AUTOMOC OFF AUTORCC OFF)
  target_link_libraries(${owner} PRIVATE ${libs})
  target_precompile_headers(${owner} PRIVATE ${headers})
endfunction()

# Precompile the Qt headers a library's sources use most, once for all libraries: one set with
# the widgets and one without. None of these headers looks at the QT_<MODULE>_LIB macros that
# differ between libraries, so each set serves every library of its kind. Worth it for libraries
# with several sources; the tests share sets of their own (ydk_share_test_headers).
function(ydk_qt_pch target)
  set(options WIDGETS)
  cmake_parse_arguments(P "${options}" "" "" ${ARGN})
  set(headers <QtCore/QString> <QtCore/QByteArray> <QtCore/QList> <QtCore/QVector>
              <QtCore/QMap> <QtCore/QHash> <QtCore/QVariant> <QtCore/QObject>
              <QtCore/QStringList> <QtCore/QDebug> <memory> <vector>)
  set(owner ydkqtheaders_core)
  set(libs Qt5::Core)
  if(P_WIDGETS)
    list(APPEND headers <QtWidgets/QWidget> <QtWidgets/QApplication> <QtGui/QPainter>)
    set(owner ydkqtheaders_widgets)
    set(libs Qt5::Widgets)
  endif()
  ydk_header_owner(${owner} ${CMAKE_BINARY_DIR} "${libs}" "${headers}")
  set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM ${owner})
endfunction()

# ydk_add_test(<name> SOURCES ... LIBS ... [LABELS ...] [OWN_HEADERS] [X_SERVER] [TIMEOUT seconds])
# The label "sanitize" also puts the test into the sanitizer build's suite (target sanitize-suite).
# TIMEOUT is the test's one ceiling (default 1200 s, see ydk_test_ceiling).
# Builds tst_<name>, registers it with CTest and runs it headless from the build folder; with
# X_SERVER under an X server of its own (xvfb-run), for what the offscreen platform lacks, such as
# a clipboard shared with other programs.
# The test compiles with the tests' shared precompiled Qt headers (ydk_share_test_headers) unless
# OWN_HEADERS: for a test that sets a macro before it includes <QtTest>.
function(ydk_add_test name)
  cmake_parse_arguments(T "OWN_HEADERS;X_SERVER" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  set(target tst_${name})
  # Every test starts with the programs' logging setup (tests/YdkTestLogging.cpp, compiled once)
  # and its temporary folder where the run asks (tests/YdkTestTemporaryFolder.cpp).
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE Qt5::Test ${T_LIBS} rvnbase ydktestlogging ydktesttemporaryfolder)
  if(T_OWN_HEADERS)
    set_property(TARGET ${target} PROPERTY YDK_OWN_HEADERS ON)
  endif()
  # Fixtures live in data/ beside the test's first source.
  list(GET T_SOURCES 0 first)
  get_filename_component(source_dir ${first} DIRECTORY)
  get_filename_component(data_dir "${CMAKE_CURRENT_SOURCE_DIR}/${source_dir}/data" ABSOLUTE)
  target_compile_definitions(${target} PRIVATE YDK_TEST_DATA="${data_dir}")
  set(platform offscreen)
  if(T_X_SERVER)
    set(platform xcb)
    add_test(NAME ${name} COMMAND xvfb-run -a -s "-screen 0 1600x1000x24" $<TARGET_FILE:${target}>)
  else()
    add_test(NAME ${name} COMMAND ${target})
  endif()
  # A temporary folder of its own: the program's save routine goes through fixed names below the
  # temporary folder, which tests running side by side would otherwise share. The shared documents
  # folder (the updater's log) goes there too, not to the machine's.
  set(tmp ${CMAKE_CURRENT_BINARY_DIR}/tmp_${name})
  file(MAKE_DIRECTORY ${tmp})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=${platform};QT_LOGGING_RULES=*.debug=false;TMPDIR=${tmp};YDK_COMMON_DOCUMENTS_DIR=${tmp}")
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 1200)
  endif()
  ydk_test_ceiling(${name} ${T_TIMEOUT})
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
    if("sanitize" IN_LIST T_LABELS)
      set_property(GLOBAL APPEND PROPERTY YDK_SANITIZE_TARGETS ${target})
    endif()
  endif()
endfunction()

# ydk_test_ceiling(<name> <seconds>)
# A test's one ceiling, for every test (fuzz targets and script tests too: scripts/check-test-ceilings
# fails on a test without one): ctest's time-out, and QtTest's own watchdog of each function set to
# the same, so that the framework's 300 s never ends a function first. A ceiling only catches a hang: at least
# three times the longest the test took on a loaded machine (tests/README.md, "Ceilings");
# scripts/check-test-ceilings lists the tests that come closer after every run.
function(ydk_test_ceiling name seconds)
  get_test_property(${name} ENVIRONMENT environment)
  if(NOT environment)
    set(environment)
  endif()
  list(FILTER environment EXCLUDE REGEX "^QTEST_FUNCTION_TIMEOUT=")
  math(EXPR ms "${seconds} * 1000")
  list(APPEND environment "QTEST_FUNCTION_TIMEOUT=${ms}")
  set_tests_properties(${name} PROPERTIES TIMEOUT ${seconds} ENVIRONMENT "${environment}")
endfunction()

# ydk_add_fuzzer(<name> SOURCES ... LIBS ... [RUNS n] [CORPUS dir-of-seeds, relative]
#                [DICT token-dictionary, relative])
# A libFuzzer target fuzz_<name>; only built in a YDK_FUZZ (clang) build, where CTest runs it
# for a bounded number of iterations (at most 150 s of them) under the sanitizers.
function(ydk_add_fuzzer name)
  cmake_parse_arguments(F "" "RUNS;CORPUS;DICT" "SOURCES;LIBS" ${ARGN})
  if(NOT YDK_FUZZ)
    return()
  endif()
  if(NOT F_RUNS)
    set(F_RUNS 20000)
  endif()
  set(target fuzz_${name})
  add_executable(${target} ${F_SOURCES})
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${target} PRIVATE ${F_LIBS})
  # The runs, or 150 s of them on a machine too busy for that many: beside a loaded machine's
  # neighbours one target managed 5 inputs a second. The ctest ceiling (600 s) then only catches
  # a hang.
  set(args -runs=${F_RUNS} -max_total_time=150 -max_len=65536 -timeout=10 -rss_limit_mb=2048 -seed=1)
  if(F_DICT)
    list(APPEND args -dict=${CMAKE_CURRENT_SOURCE_DIR}/${F_DICT})
  endif()
  # New inputs go to a scratch folder in the build tree; the checked-in seeds are only read.
  set(scratch ${CMAKE_CURRENT_BINARY_DIR}/fuzz_${name}_corpus)
  file(MAKE_DIRECTORY ${scratch})
  list(APPEND args ${scratch})
  if(F_CORPUS)
    list(APPEND args ${CMAKE_CURRENT_SOURCE_DIR}/${F_CORPUS})
  endif()
  add_test(NAME fuzz_${name} COMMAND ${target} ${args})
  # Whatever a target writes goes below a temporary folder of its own, as a test's does.
  set(tmp ${CMAKE_CURRENT_BINARY_DIR}/tmp_fuzz_${name})
  file(MAKE_DIRECTORY ${tmp})
  set_tests_properties(fuzz_${name} PROPERTIES LABELS "fuzz;sanitize"
    ENVIRONMENT "TMPDIR=${tmp};YDK_COMMON_DOCUMENTS_DIR=${tmp}")
  ydk_test_ceiling(fuzz_${name} 600)
  set_property(GLOBAL APPEND PROPERTY YDK_SANITIZE_TARGETS ${target})
endfunction()

# ydk_add_benchmark(<name> SOURCES ... LIBS ...): a separate target, never run by CTest.
function(ydk_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT YDK_BUILD_BENCHMARKS OR YDK_SANITIZE)
    return()
  endif()
  add_executable(bench_${name} ${B_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${B_LIBS})
endfunction()

# The Qt modules (Gui, Widgets, ...) whose usage requirements reach <target> through its links.
function(_ydk_qt_modules target out)
  set(modules "")
  set(seen "")
  get_target_property(queue ${target} LINK_LIBRARIES)
  while(queue)
    list(POP_FRONT queue lib)
    # $<LINK_ONLY:...> links without passing on compile definitions.
    if(lib IN_LIST seen OR lib MATCHES "^\\$<" OR NOT TARGET ${lib})
      continue()
    endif()
    list(APPEND seen ${lib})
    get_target_property(aliased ${lib} ALIASED_TARGET)
    if(aliased)
      list(APPEND queue ${aliased})
      continue()
    endif()
    if(lib MATCHES "^Qt5::(.+)$")
      list(APPEND modules ${CMAKE_MATCH_1})
    endif()
    get_target_property(next ${lib} INTERFACE_LINK_LIBRARIES)
    if(next)
      list(APPEND queue ${next})
    endif()
  endwhile()
  set(${out} ${modules} PARENT_SCOPE)
endfunction()

# Gives every program of the tests' folder that links Qt's test library (the tests, a gallery or
# two) one precompiled set of Qt and test headers, built once for all that see the same Qt macros:
# <QtTest> declares different things with QT_GUI_LIB, QT_WIDGETS_LIB and QT_NETWORK_LIB, so there
# is one set per combination of these. Parsing Qt's headers is most of a test source's compile
# time. A target's own -D definitions (fixture paths) appear in none of these headers, so they do
# not stop the reuse; the test library's QT_TESTCASE_BUILDDIR does, so targets without it keep to
# themselves, as do fuzz targets (other instrumentation) and tests marked OWN_HEADERS. In a light
# test build the sets compile at -O1 and the benchmarks at -O2: g++ 12 crashes (internal compiler
# error in IPA constant propagation) on a source that uses a header precompiled at another
# optimisation level, so the benchmarks keep to themselves there. Call once, at the end of the
# tests' folder.
function(ydk_share_test_headers)
  # Every target of this folder and those below it (YdkLayering.cmake).
  _ydk_collect_targets(${CMAKE_CURRENT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(own ${target} YDK_OWN_HEADERS)
    get_target_property(pch ${target} PRECOMPILE_HEADERS)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY)$" OR target MATCHES "^fuzz_" OR own OR pch)
      continue()
    endif()
    if(YDK_LIGHT_TEST_BUILD AND target MATCHES "^bench_")
      continue()
    endif()
    _ydk_qt_modules(${target} modules)
    if(NOT "Test" IN_LIST modules)
      continue()
    endif()
    set(key core)
    set(libs Qt5::Test)
    set(headers <QtTest/QtTest> <memory> <vector> <functional> <algorithm> <string>)
    if("Gui" IN_LIST modules)
      set(key gui)
      list(APPEND libs Qt5::Gui)
      list(APPEND headers <QtGui/QGuiApplication> <QtGui/QImage> <QtGui/QPainter> <QtGui/QScreen>)
    endif()
    if("Widgets" IN_LIST modules)
      set(key widgets)
      list(APPEND libs Qt5::Widgets)
      list(APPEND headers <QtWidgets/QApplication> <QtWidgets/QPushButton> <QtWidgets/QLabel>
                          <QtWidgets/QLineEdit> <QtWidgets/QCheckBox> <QtWidgets/QComboBox>
                          <QtWidgets/QTableWidget> <QtWidgets/QTreeWidget> <QtWidgets/QMenu>)
    endif()
    if("Network" IN_LIST modules)
      string(APPEND key _network)
      list(APPEND libs Qt5::Network)
    endif()
    set(owner ydktestheaders_${key})
    ydk_header_owner(${owner} ${CMAKE_BINARY_DIR}/tests "${libs}" "${headers}")
    set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM ${owner})
    # A test's Q_OBJECT classes are moc'ed into its own source, so the target's collected moc file
    # is nearly always empty: loading the headers there would cost more than it saves.
    get_target_property(binary_dir ${target} BINARY_DIR)
    set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
      TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endforeach()
endfunction()
