# Shared build helpers: precompiled Qt headers for the layer libraries, and one way to
# declare tests, fuzz targets and benchmarks so that each links only what it names.

# Precompile the Qt headers a library's sources use most. Worth it for libraries with
# several sources; single-file tests do without.
function(ydk_qt_pch target)
  set(options WIDGETS)
  cmake_parse_arguments(P "${options}" "" "" ${ARGN})
  set(headers <QtCore/QString> <QtCore/QByteArray> <QtCore/QList> <QtCore/QVector>
              <QtCore/QMap> <QtCore/QHash> <QtCore/QVariant> <QtCore/QObject>
              <QtCore/QStringList> <QtCore/QDebug> <memory> <vector>)
  if(P_WIDGETS)
    list(APPEND headers <QtWidgets/QWidget> <QtWidgets/QApplication> <QtGui/QPainter>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# ydk_add_test(<name> SOURCES ... LIBS ... [LABELS ...])
# The label "sanitize" also puts the test into the sanitizer build's suite (target sanitize-suite).
# Builds tst_<name>, registers it with CTest and runs it headless from the build folder.
function(ydk_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  set(target tst_${name})
  # Every test starts with the programs' logging setup (tests/YdkTestLogging.cpp, compiled once).
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE Qt5::Test ${T_LIBS} rvnbase ydktestlogging)
  # Fixtures live in data/ beside the test's first source.
  list(GET T_SOURCES 0 first)
  get_filename_component(source_dir ${first} DIRECTORY)
  get_filename_component(data_dir "${CMAKE_CURRENT_SOURCE_DIR}/${source_dir}/data" ABSOLUTE)
  target_compile_definitions(${target} PRIVATE YDK_TEST_DATA="${data_dir}")
  add_test(NAME ${name} COMMAND ${target})
  # A temporary folder of its own: the program's save routine goes through fixed names below the
  # temporary folder, which tests running side by side would otherwise share. The shared documents
  # folder (the updater's log) goes there too, not to the machine's.
  set(tmp ${CMAKE_CURRENT_BINARY_DIR}/tmp_${name})
  file(MAKE_DIRECTORY ${tmp})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=*.debug=false;TMPDIR=${tmp};YDK_COMMON_DOCUMENTS_DIR=${tmp}"
    TIMEOUT 300)
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
    if("sanitize" IN_LIST T_LABELS)
      set_property(GLOBAL APPEND PROPERTY YDK_SANITIZE_TARGETS ${target})
    endif()
  endif()
endfunction()

# ydk_add_fuzzer(<name> SOURCES ... LIBS ... [RUNS n] [CORPUS dir-of-seeds, relative]
#                [DICT token-dictionary, relative])
# A libFuzzer target fuzz_<name>; only built in a YDK_FUZZ (clang) build, where CTest runs it
# for a bounded number of iterations under the sanitizers.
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
  set(args -runs=${F_RUNS} -max_len=65536 -timeout=10 -rss_limit_mb=2048 -seed=1)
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
  set_tests_properties(fuzz_${name} PROPERTIES LABELS "fuzz;sanitize" TIMEOUT 600)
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
