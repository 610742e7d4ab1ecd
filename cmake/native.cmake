# Native (Linux) tree: the portable core, build tools, corpus, native tests,
# benchmarks and fuzz targets.
option(KELVAR_BUILD_CORPUS "generate and pack the corpus, build the images" ON)
if(KELVAR_SANITIZE)
  set(KELVAR_BUILD_CORPUS OFF)
endif()

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)

# Build-time tools: tools/lib is their shared library, every other folder is
# one program named kelvar-<folder>.
file(GLOB _toollib CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tools/lib/*.cpp")
if(_toollib)
  add_library(kelvar_tools STATIC ${_toollib})
  target_link_libraries(kelvar_tools PUBLIC kelvar_core)
  target_include_directories(kelvar_tools PUBLIC "${CMAKE_SOURCE_DIR}")
endif()
file(GLOB _tooldirs LIST_DIRECTORIES true "${CMAKE_SOURCE_DIR}/tools/*")
foreach(d ${_tooldirs})
  get_filename_component(name "${d}" NAME)
  if(IS_DIRECTORY "${d}" AND NOT name STREQUAL "lib")
    file(GLOB _src CONFIGURE_DEPENDS "${d}/*.cpp")
    if(_src)
      add_executable(kelvar-${name} ${_src})
      target_link_libraries(kelvar-${name} PRIVATE kelvar_core)
      if(TARGET kelvar_tools)
        target_link_libraries(kelvar-${name} PRIVATE kelvar_tools)
      endif()
    endif()
  endif()
endforeach()

if(KELVAR_BUILD_CORPUS AND TARGET kelvar-pack)
  if(KELVAR_CORPUS_SRC)
    set(_corpus_src "${KELVAR_CORPUS_SRC}")
    file(GLOB_RECURSE _corpus_files CONFIGURE_DEPENDS "${_corpus_src}/*")
    set(_gen_cmd "")
  else()
    set(_corpus_src "${CMAKE_BINARY_DIR}/corpus-src")
    set(_corpus_files "")
    set(_gen_cmd COMMAND kelvar-corpusgen "${_corpus_src}")
  endif()
  add_custom_command(
    OUTPUT "${KELVAR_CORPUS_DIR}/corpus.rc"
    ${_gen_cmd}
    COMMAND kelvar-pack "${_corpus_src}" "${KELVAR_CORPUS_DIR}"
    DEPENDS kelvar-pack $<TARGET_NAME_IF_EXISTS:kelvar-corpusgen> ${_corpus_files}
    COMMENT "Generating and packing the corpus into ${KELVAR_CORPUS_DIR}"
    VERBATIM)
  add_custom_target(corpus ALL DEPENDS "${KELVAR_CORPUS_DIR}/corpus.rc")
endif()

# Every kind of point cluster in the packed text, which the Windows tree's
# point-anchor test shapes with HarfBuzz for its reference.
if(KELVAR_BUILD_CORPUS AND TARGET corpus)
  add_executable(kelvar-point-clusters "${CMAKE_SOURCE_DIR}/tests/win32/reference/point_clusters.cpp")
  target_link_libraries(kelvar-point-clusters PRIVATE kelvar_core)
  add_custom_command(
    OUTPUT "${KELVAR_GEN_DIR}/point-clusters.txt"
    COMMAND kelvar-point-clusters "${KELVAR_CORPUS_DIR}" "${KELVAR_GEN_DIR}/point-clusters.txt"
    DEPENDS kelvar-point-clusters "${KELVAR_CORPUS_DIR}/corpus.rc"
    COMMENT "Listing the point clusters of the text"
    VERBATIM)
  add_custom_target(point_clusters ALL DEPENDS "${KELVAR_GEN_DIR}/point-clusters.txt")
  # Ordered after the corpus target: otherwise the two targets' rules both
  # regenerate the corpus at once under a parallel build, and one packs what
  # the other is rewriting.
  add_dependencies(point_clusters corpus)
endif()

if(KELVAR_BUILD_CORPUS AND TARGET kelvar-imgbuild)
  file(GLOB _img_src CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/resources/images/*")
  add_custom_command(
    OUTPUT "${KELVAR_IMAGES_DIR}/images.stamp"
    COMMAND kelvar-imgbuild "${CMAKE_SOURCE_DIR}/resources/images" "${KELVAR_IMAGES_DIR}"
    COMMAND ${CMAKE_COMMAND} -E touch "${KELVAR_IMAGES_DIR}/images.stamp"
    DEPENDS kelvar-imgbuild ${_img_src}
    COMMENT "Building bitmaps and icons into ${KELVAR_IMAGES_DIR}"
    VERBATIM)
  add_custom_target(images ALL DEPENDS "${KELVAR_IMAGES_DIR}/images.stamp")
endif()

# The test doubles the product never runs: the drawing surface that records.
add_library(kelvar_testkit STATIC "${CMAKE_SOURCE_DIR}/tests/support/fake_surface.cpp")
target_link_libraries(kelvar_testkit PUBLIC kelvar_core)

# Native unit tests: one program, every case its own ctest test.
include(GoogleTest)
file(GLOB _tests CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/native/*.cpp")
if(_tests)
  add_executable(native_tests ${_tests})
  target_link_libraries(native_tests PRIVATE kelvar_testkit kelvar_core GTest::gtest_main GTest::gmock)
  if(TARGET kelvar_tools)
    target_link_libraries(native_tests PRIVATE kelvar_tools)
  endif()
  target_compile_definitions(native_tests PRIVATE
    KELVAR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    KELVAR_CORPUS_DIR="${KELVAR_CORPUS_DIR}")
  if(TARGET corpus)
    add_dependencies(native_tests corpus)
  endif()
  if(TARGET kelvar-pack)
    # Tests of the command-line tools run the real programs.
    add_dependencies(native_tests kelvar-pack)
    target_compile_definitions(native_tests PRIVATE KELVAR_PACK_EXE="$<TARGET_FILE:kelvar-pack>")
  endif()
  if(TARGET kelvar-corpusgen)
    add_dependencies(native_tests kelvar-corpusgen)
    target_compile_definitions(native_tests PRIVATE KELVAR_CORPUSGEN_EXE="$<TARGET_FILE:kelvar-corpusgen>")
  endif()
  gtest_discover_tests(native_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "KELVAR_CORPUS_DIR=${KELVAR_CORPUS_DIR}")
endif()

# Benchmarks (Google Benchmark), not in sanitizer trees.
if(NOT KELVAR_SANITIZE)
  file(GLOB _bench CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/bench/*.cpp")
  find_package(benchmark QUIET)
  if(_bench AND benchmark_FOUND)
    add_executable(kelvar_bench ${_bench})
    target_link_libraries(kelvar_bench PRIVATE kelvar_testkit kelvar_core benchmark::benchmark)
    if(TARGET kelvar_tools)
      target_link_libraries(kelvar_bench PRIVATE kelvar_tools)
    endif()
    target_compile_definitions(kelvar_bench PRIVATE KELVAR_CORPUS_DIR="${KELVAR_CORPUS_DIR}")
  endif()
endif()

# libFuzzer targets; ctest runs each for a short fixed time. They link their
# own copy of the core, optimised as libFuzzer expects: at -O0 a run costs
# several times more, and long runs must reach millions of inputs. The test
# doubles (fake surface, in-memory registry) carry no coverage of their own,
# so the fuzzer neither pays for nor steers by their branches.
if(KELVAR_FUZZ)
  set(_fuzz_flags -O1 "-fsanitize-coverage-ignorelist=${CMAKE_SOURCE_DIR}/tests/fuzz/coverage-ignore.txt")
  add_library(kelvar_core_fuzz STATIC ${KELVAR_PORTABLE} "${CMAKE_SOURCE_DIR}/tests/support/fake_surface.cpp")
  target_include_directories(kelvar_core_fuzz PUBLIC "${CMAKE_SOURCE_DIR}")
  target_compile_options(kelvar_core_fuzz PRIVATE ${_fuzz_flags})
  set(_fuzz_libs kelvar_core_fuzz)
  if(_toollib)
    add_library(kelvar_tools_fuzz STATIC ${_toollib})
    target_link_libraries(kelvar_tools_fuzz PUBLIC kelvar_core_fuzz)
    target_compile_options(kelvar_tools_fuzz PRIVATE ${_fuzz_flags})
    set(_fuzz_libs kelvar_tools_fuzz kelvar_core_fuzz)
  endif()
  file(GLOB _fuzz CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/fuzz/*.cpp")
  foreach(f ${_fuzz})
    get_filename_component(name "${f}" NAME_WE)
    add_executable(${name} "${f}")
    target_compile_options(${name} PRIVATE ${_fuzz_flags})
    target_link_libraries(${name} PRIVATE ${_fuzz_libs} -fsanitize=fuzzer)
    set(_work "${CMAKE_BINARY_DIR}/fuzz-corpus/${name}")
    file(MAKE_DIRECTORY "${_work}")
    set(_seeds "")
    if(IS_DIRECTORY "${CMAKE_SOURCE_DIR}/tests/fuzz/seeds/${name}")
      set(_seeds "${CMAKE_SOURCE_DIR}/tests/fuzz/seeds/${name}")
    endif()
    add_test(NAME ${name}
      COMMAND ${name} -max_total_time=${KELVAR_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048
              -print_final_stats=0 "${_work}" ${_seeds})
    set_tests_properties(${name} PROPERTIES LABELS fuzz
      ENVIRONMENT "KELVAR_CORPUS_DIR=${KELVAR_CORPUS_DIR}")
  endforeach()
endif()
