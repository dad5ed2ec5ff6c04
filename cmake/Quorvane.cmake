# quorvane_library(<name> [EXCLUDE <subdir>...] [LIBS <targets>...])
# A static library of every .cpp/.h below the current folder (minus excluded sub-folders).
function(quorvane_library name)
  cmake_parse_arguments(A "" "" "EXCLUDE;LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  foreach(ex IN LISTS A_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${ex}/")
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  target_compile_definitions(${name} PUBLIC QV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

# quorvane_test(<subsystem> LIBS <targets>...)
# One GoogleTest binary per subsystem from tests/<subsystem>/*.cpp; each test runs
# in its own process with a sandboxed HOME/XDG/TMPDIR (see tests/support/TestMain.cpp).
function(quorvane_test sub)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${sub}_tests ${srcs})
  target_link_libraries(${sub}_tests PRIVATE test_support ${A_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(${sub}_tests PRIVATE
    QV_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures" QV_BIN_DIR="${QV_BIN_DIR}")
  gtest_discover_tests(${sub}_tests
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endfunction()
