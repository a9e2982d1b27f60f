# Compiler settings shared by every target of the project.

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Debug)
endif()

# CI builds a clean clone with an empty cache, where the launcher only costs: a preprocessor run, hashing and
# compressing for each object, and not one hit.
find_program(MLT_CCACHE ccache)
if(MLT_CCACHE AND NOT DEFINED ENV{CI})
  set(CMAKE_C_COMPILER_LAUNCHER ${MLT_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${MLT_CCACHE})
endif()

# CI builds everything once and runs each test once, within a tight CPU budget: there it builds with -O1, which
# takes gcc some 15 % less time than -O2 (clang about as much). -O0 would save clang half the libraries' compile,
# but the tests would then lose as much again. Benchmarks are built and run outside CI, with -O2.
if(DEFINED ENV{CI})
  string(REPLACE "-O2" "-O1" CMAKE_CXX_FLAGS_RELEASE "${CMAKE_CXX_FLAGS_RELEASE}")
  string(REPLACE "-O2" "-O1" CMAKE_C_FLAGS_RELEASE "${CMAKE_C_FLAGS_RELEASE}")
endif()

# Each target's sources compile in batches: the headers they share (Qt, GoogleTest, the window layer) are parsed
# once a batch instead of once a file, which is most of the build's time.
option(MLT_UNITY_BUILD "Compile each target's sources in batches" ON)
if(MLT_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 32)
endif()

# Linking the many test programs is a good part of a build: lld does it in a fraction of GNU ld's time. (Debian
# 12's mold can start the read-only-after-relocation range a few bytes before its segment's page, and the loader
# then refuses the program.) Ninja runs several links at once, and each takes well under a second: lld's own
# threads there only add their start and hand-offs to the CPU time.
find_program(MLT_LLD ld.lld)
if(MLT_LLD)
  add_link_options(-fuse-ld=lld -Wl,--threads=1)
endif()

add_library(mlt_warnings INTERFACE)
target_compile_options(mlt_warnings INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
if(MLT_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # In a batch, GCC takes every source file but the first for a header and warns of the anonymous types a test's
  # fixture or a file's own classes use, which belong to that file alone.
  target_compile_options(mlt_warnings INTERFACE -Wno-subobject-linkage)
endif()

set(MLT_SANITIZE "" CACHE STRING "Sanitizers to build with: address, undefined, thread (comma separated)")
if(MLT_SANITIZE)
  add_compile_options(-fsanitize=${MLT_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${MLT_SANITIZE})
endif()

# Fuzz builds instrument every library for coverage; only the fuzz programs link libFuzzer's main.
if(MLT_BUILD_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Shared libraries must not leave symbols undefined, except under the sanitizers, whose run-time only the
# program links.
if(MLT_SANITIZE OR MLT_BUILD_FUZZ)
  set(MLT_SHARED_NO_UNDEFINED "")
else()
  set(MLT_SHARED_NO_UNDEFINED -Wl,--no-undefined)
endif()
