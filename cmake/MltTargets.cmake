# Helpers that keep each folder's CMakeLists.txt short.

# mlt_add_library(name SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [SHARED])
function(mlt_add_library name)
  cmake_parse_arguments(ARG "SHARED" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  if(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE mlt_warnings ${ARG_PRIVATE_LIBS})
endfunction()

# The options every test program compiles with, whatever it links, so that all can share one precompiled header:
# a precompiled header serves only compilations of the same options. Position-independent code as a library's
# (-fPIC, which the Qt libraries ask of the programs that link them) and -pthread (which GLib asks).
function(mlt_test_compile_options target)
  # The code under test keeps the build's optimisation; the tests' own sources, which only call it, compile in
  # a fraction of the time without optimisation, which also keeps debugging easy.
  if(CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_options(${target} PRIVATE -O0)
  endif()
  target_compile_options(${target} PRIVATE -fPIC -pthread)
endfunction()

# mlt_add_test_pch(): GoogleTest's header, which every test program includes, precompiled once for them all
# instead of parsed again by each. Called once, before the first mlt_add_test.
function(mlt_add_test_pch)
  set(source ${CMAKE_BINARY_DIR}/mlt_test_pch.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "")
  add_library(mlt_test_pch OBJECT ${source})
  target_link_libraries(mlt_test_pch PRIVATE mlt_warnings GTest::gtest)
  mlt_test_compile_options(mlt_test_pch)
  target_precompile_headers(mlt_test_pch PRIVATE <gtest/gtest.h>)
endfunction()

# mlt_add_test(name SOURCES ... LIBS ... [LABELS unit|gui|net|slow ...] [ENVIRONMENT ...])
# One CTest entry per test program; GoogleTest reports the failing cases by name.
function(mlt_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT;WRAPPER" ${ARGN})
  if(NOT MLT_BUILD_TESTS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE mlt_warnings ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  mlt_test_compile_options(${name})
  target_precompile_headers(${name} REUSE_FROM mlt_test_pch)
  # Unoptimised, a test program's sources compile fast enough as a single batch, which parses GoogleTest's and
  # the tested library's headers once for the whole program.
  set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE 0)
  # WRAPPER: a command that sets the scene (a private session bus, say) and then runs the program it is given.
  add_test(NAME ${name} COMMAND ${ARG_WRAPPER} $<TARGET_FILE:${name}> --gtest_color=no)
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if("gui" IN_LIST ARG_LABELS)
    list(APPEND ARG_ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  endif()
  list(APPEND ARG_ENVIRONMENT TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/tsan.supp
       LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp)
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT}
                       ENVIRONMENT "${ARG_ENVIRONMENT}")
endfunction()

# The start of the names of this build tree's end-to-end test folders, in the temporary folder: another tree's
# tests may run at the same time.
string(MD5 MLT_BUILD_TREE_HASH ${CMAKE_BINARY_DIR})
string(SUBSTRING ${MLT_BUILD_TREE_HASH} 0 8 MLT_BUILD_TREE_HASH)
set(MLT_E2E_FOLDER mlt-e2e-${MLT_BUILD_TREE_HASH})

# mlt_add_e2e_test(name SCRIPT file.py [PROGRAM target] [TIMEOUT seconds] [WRAPPER command ...] [ARGS ...]): an
# end-to-end test (label e2e): the Python script drives the built program (Mirelto unless PROGRAM names another,
# such as page_host) in a virtual X server through the shared driver, src/app/tests/e2e/mirelto_e2e.py (its README
# tells how to write one). WRAPPER sets the scene for the script as for mlt_add_test. ARGS go to the script after
# the driver's own arguments.
function(mlt_add_e2e_test name)
  cmake_parse_arguments(ARG "" "SCRIPT;PROGRAM;TIMEOUT" "ARGS;WRAPPER" ${ARGN})
  if(NOT MLT_BUILD_TESTS)
    return()
  endif()
  if(NOT ARG_PROGRAM)
    set(ARG_PROGRAM Mirelto)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 180)
  endif()
  # xvfb-run finds a free display (-a) and gives it its own authority file. Keys do not repeat (-r, and a long
  # delay for XKB's own repeat): on a loaded machine a key held a moment too long would otherwise arrive twice.
  add_test(NAME ${name}
    COMMAND xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -r -ardelay 60000"
            ${ARG_WRAPPER} ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SCRIPT}
            --program $<TARGET_FILE:${ARG_PROGRAM}>
            --picture-writer $<TARGET_FILE:mirelto_test_pictures> --name ${name} ${ARG_ARGS})
  set_property(GLOBAL APPEND PROPERTY MLT_E2E_TESTS ${name})
  set_tests_properties(${name} PROPERTIES LABELS e2e TIMEOUT ${ARG_TIMEOUT} FIXTURES_REQUIRED mlt_e2e_folders
                       ENVIRONMENT "PYTHONPATH=${PROJECT_SOURCE_DIR}/src/app/tests/e2e;MLT_E2E_FOLDER=${MLT_E2E_FOLDER}-${name}")
endfunction()

# The end-to-end tests' folders, one for each test, made before the first test and removed after the last. The
# program's folder tree shows the folders beside each one on the way to a test's pictures: were they made and
# removed as the tests come and go, they would move the rows under another test's pointer. Called once every
# end-to-end test is added.
function(mlt_add_e2e_folder_tests)
  get_property(tests GLOBAL PROPERTY MLT_E2E_TESTS)
  if(NOT tests)
    return()
  endif()
  list(TRANSFORM tests PREPEND ${MLT_E2E_FOLDER}-)
  add_test(NAME e2e_folders_made COMMAND sh -c "cd \"\${TMPDIR:-/tmp}\" && mkdir -p -- \"$@\"" sh ${tests})
  add_test(NAME e2e_folders_removed COMMAND sh -c "rm -rf -- \"\${TMPDIR:-/tmp}\"/${MLT_E2E_FOLDER}-*")
  set_tests_properties(e2e_folders_made PROPERTIES LABELS e2e FIXTURES_SETUP mlt_e2e_folders)
  set_tests_properties(e2e_folders_removed PROPERTIES LABELS e2e FIXTURES_CLEANUP mlt_e2e_folders)
endfunction()

# mlt_add_benchmark(name SOURCES ... LIBS ...): a Google Benchmark program, built but not run by CI.
function(mlt_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  # The main comes from bench/support (mlt_bench_main) unless a library of LIBS brings its own.
  target_link_libraries(${name} PRIVATE mlt_warnings ${ARG_LIBS} mlt_bench_main)
endfunction()

# How long CTest runs each fuzz target: a short run from the seeds on every change in CI; raise it for a deeper
# search (cmake --preset fuzz -DMLT_FUZZ_SECONDS=3600).
set(MLT_FUZZ_SECONDS 10 CACHE STRING "Seconds that CTest runs each fuzz target")

# mlt_add_fuzzer(name SOURCES ... LIBS ... [SEEDS dir] [SECONDS n]): a libFuzzer program and a CTest
# entry (label fuzz) that runs it for a short while from its seed corpus.
function(mlt_add_fuzzer name)
  cmake_parse_arguments(ARG "" "SEEDS;SECONDS" "SOURCES;LIBS" ${ARGN})
  if(NOT MLT_BUILD_FUZZ)
    return()
  endif()
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS ${MLT_FUZZ_SECONDS})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE mlt_warnings ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzzers ${name})
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  file(MAKE_DIRECTORY ${corpus})
  set(seeds "")
  if(ARG_SEEDS)
    set(seeds ${ARG_SEEDS})
  endif()
  add_test(NAME ${name} COMMAND ${name} -max_total_time=${ARG_SECONDS} -rss_limit_mb=2048 -timeout=10
           -print_final_stats=1 ${corpus} ${seeds})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()

# Adds every direct subfolder of the current folder that has a CMakeLists.txt.
macro(mlt_add_each_subfolder)
  file(GLOB _mlt_subfolders LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(_mlt_folder ${_mlt_subfolders})
    if(EXISTS ${_mlt_folder}/CMakeLists.txt)
      add_subdirectory(${_mlt_folder})
    endif()
  endforeach()
endmacro()

# The environment of tests that show pages in an offscreen web engine: its sandbox cannot run as root, and there
# is no graphics device. The engine frees some of its own objects with another size than it made them, which
# AddressSanitizer reports whatever the test does. Set for those tests alone.
set(MLT_PAGE_TEST_ENVIRONMENT "QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox --disable-gpu"
    "ASAN_OPTIONS=new_delete_type_mismatch=0")
