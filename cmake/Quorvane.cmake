# Precompiled headers: the Qt and standard headers nearly every file includes (cmake/QuorvanePch.h),
# compiled once per target; -DQV_PCH=ON turns them on. Every library and test binary made by the
# functions below gets them; a target that must not see them opts out with NO_PCH.
option(QV_PCH "Precompile the common Qt and standard headers" OFF)

# quorvane_pch(<target>): gives the target the common precompiled header (C++ sources only).
function(quorvane_pch target)
  if(QV_PCH)
    target_precompile_headers(${target} PRIVATE
      "$<$<COMPILE_LANGUAGE:CXX>:${PROJECT_SOURCE_DIR}/cmake/QuorvanePch.h>")
  endif()
endfunction()

# quorvane_library(<name> [NO_PCH] [EXCLUDE <subdir>...] [LIBS <targets>...])
# A static library of every .cpp/.h below the current folder (minus excluded sub-folders).
# NO_PCH leaves out the precompiled header, for a library whose sources must not see it.
function(quorvane_library name)
  cmake_parse_arguments(A "NO_PCH" "" "EXCLUDE;LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  foreach(ex IN LISTS A_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${ex}/")
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  if(NOT A_NO_PCH)
    quorvane_pch(${name})
  endif()
endfunction()

# quorvane_test(<subsystem> LIBS <targets>...)
# One GoogleTest binary per subsystem from tests/<subsystem>/*.cpp; each test runs
# in its own process with a sandboxed HOME/XDG/TMPDIR (see tests/support/TestMain.cpp).
function(quorvane_test sub)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${sub}_tests ${srcs})
  target_link_libraries(${sub}_tests PRIVATE test_support ${A_LIBS} GTest::gtest GTest::gmock)
  # The tree's paths come from a generated header, not the compile line, so that
  # ccache can share objects between checkouts.
  target_include_directories(${sub}_tests PRIVATE ${QV_GENERATED_DIR})
  quorvane_pch(${sub}_tests)
  gtest_discover_tests(${sub}_tests
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()
