# Windows tree (mingw-w64 i686): the reader and the Win32 tests, run by ctest
# through Wine.
# usp10: the platform's shaping engine, for the vowel points' anchors.
set(KELVAR_WIN32_LIBS comctl32 comdlg32 winspool shell32 usp10 gdi32 user32 advapi32 kernel32)
add_link_options(-static)
add_compile_definitions(UNICODE _UNICODE WINVER=0x0501 _WIN32_WINNT=0x0501 _WIN32_IE=0x0500)

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)

# The core's own platform calls (base/platform_win32.cpp) use these too.
target_link_libraries(kelvar_core PUBLIC shell32 user32 advapi32 kernel32)
if(KELVAR_WIN32_SRC)
  add_library(kelvar_win32 STATIC ${KELVAR_WIN32_SRC})
  target_link_libraries(kelvar_win32 PUBLIC kelvar_core ${KELVAR_WIN32_LIBS})
else()
  add_library(kelvar_win32 INTERFACE)
  target_link_libraries(kelvar_win32 INTERFACE kelvar_core ${KELVAR_WIN32_LIBS})
endif()

# windres finds the generated corpus and images through include paths.
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -I${KELVAR_CORPUS_DIR} -I${KELVAR_IMAGES_DIR} -I${CMAKE_SOURCE_DIR}/resources -I${CMAKE_SOURCE_DIR} -c65001")

if(EXISTS "${CMAKE_SOURCE_DIR}/app/main_win32.cpp")
  add_executable(kelvar WIN32 "${CMAKE_SOURCE_DIR}/app/main_win32.cpp" "${CMAKE_SOURCE_DIR}/resources/kelvar.rc")
  target_link_libraries(kelvar PRIVATE kelvar_win32)
  target_link_options(kelvar PRIVATE -municode -mwindows)
  file(GLOB _rc_deps CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/resources/*.rc" "${CMAKE_SOURCE_DIR}/resources/*.h")
  set_source_files_properties("${CMAKE_SOURCE_DIR}/resources/kelvar.rc" PROPERTIES
    OBJECT_DEPENDS "${_rc_deps};${KELVAR_CORPUS_DIR}/corpus.rc;${KELVAR_IMAGES_DIR}/images.stamp")
endif()

# Win32 tests: one program per file, with its own .rc beside it when present.
file(GLOB _tests CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/win32/*.cpp")
foreach(f ${_tests})
  get_filename_component(name "${f}" NAME_WE)
  set(_srcs "${f}")
  if(EXISTS "${CMAKE_SOURCE_DIR}/tests/win32/${name}.rc")
    list(APPEND _srcs "${CMAKE_SOURCE_DIR}/tests/win32/${name}.rc")
    # They include the reader's own .rc files, which windres does not track.
    file(GLOB _test_rc_deps CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/resources/*.rc" "${CMAKE_SOURCE_DIR}/resources/*.h")
    set_source_files_properties("${CMAKE_SOURCE_DIR}/tests/win32/${name}.rc" PROPERTIES
      OBJECT_DEPENDS "${_test_rc_deps};${KELVAR_CORPUS_DIR}/corpus.rc;${KELVAR_IMAGES_DIR}/images.stamp")
  endif()
  add_executable(w32_${name} ${_srcs})
  target_link_libraries(w32_${name} PRIVATE kelvar_win32 gtest)
  target_compile_definitions(w32_${name} PRIVATE
    KELVAR_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KELVAR_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME w32_${name} COMMAND w32_${name})
  set_tests_properties(w32_${name} PROPERTIES LABELS win32 TIMEOUT 600)
endforeach()

# The point-anchor test compares the reader with HarfBuzz, which runs here,
# natively: its figures reach the test program (under Wine) in a file.
if(TARGET w32_test_point_anchors)
  find_program(PYTHON3 python3 REQUIRED)
  set(_anchors_ref "${CMAKE_BINARY_DIR}/point_anchors/reference.txt")
  add_custom_command(OUTPUT "${_anchors_ref}"
    COMMAND ${PYTHON3} "${CMAKE_SOURCE_DIR}/tests/win32/point_anchors_reference.py" --out "${_anchors_ref}"
    DEPENDS "${CMAKE_SOURCE_DIR}/tests/win32/point_anchors_reference.py"
    COMMENT "HarfBuzz's placement of the points, the reference of test_point_anchors")
  add_custom_target(point_anchors_reference DEPENDS "${_anchors_ref}")
  add_dependencies(w32_test_point_anchors point_anchors_reference)
endif()

# End-to-end tests drive the real reader under Wine in Xvfb.
if(TARGET kelvar)
  find_program(PYTHON3 python3 REQUIRED)
  file(GLOB _e2e CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/e2e/test_*.py")
  foreach(f ${_e2e})
    get_filename_component(name "${f}" NAME_WE)
    add_test(NAME e2e_${name}
      COMMAND ${PYTHON3} "${f}" --exe "$<TARGET_FILE:kelvar>" --out "${CMAKE_BINARY_DIR}/e2e")
    set_tests_properties(e2e_${name} PROPERTIES LABELS e2e TIMEOUT 900 RUN_SERIAL TRUE)
  endforeach()
endif()
