# Helpers that turn one source folder into one static library, and one test
# folder into one GoogleTest executable registered with CTest.

set(ORNIVEL_WARNINGS -Wall -Wextra -Werror)
# GCC 12 reports overlaps that cannot happen inside libstdc++'s string
# concatenation when optimising (a known compiler fault, fixed in GCC 13).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND ORNIVEL_WARNINGS -Wno-restrict)
endif()

# The suffixes of the headers a module folder may hold: every one of them is
# in the module's header set and compiled on its own (the structure tests
# tell sources and headers by the same suffixes).
set(ORNIVEL_HEADER_GLOBS *.h *.hh *.hpp *.hxx *.inc *.inl *.ipp *.tpp *.tcc)

# ornivel_module(<target> DIR <folder> [DEPS <targets>...])
# Every .cpp below <folder> (not in sub-folders that hold their own module)
# becomes part of <target>, and every header there part of its header set.
# Includes are rooted at the checkout, so code says
# #include "toolkit/image/ImageToolKit.h". DEPS names the modules whose
# headers the folder's files include, and the outside libraries they include.
# Each header is compiled on its own in <target>_verify_interface_header_sets
# (CMake's header set check), so that the compiler reads every include of
# every header, whether a source includes it or not.
function(ornivel_module target)
  cmake_parse_arguments(M "" "DIR" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${M_DIR}/*.cpp")
  list(TRANSFORM ORNIVEL_HEADER_GLOBS PREPEND "${M_DIR}/" OUTPUT_VARIABLE header_globs)
  file(GLOB headers CONFIGURE_DEPENDS ${header_globs})
  if(sources)
    add_library(${target} STATIC ${sources})
    set(scope PUBLIC)
    target_compile_options(${target} PRIVATE ${ORNIVEL_WARNINGS})
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${target} ${scope} ${M_DEPS})
  if(headers)
    target_sources(${target} ${scope} FILE_SET HEADERS BASE_DIRS "${PROJECT_SOURCE_DIR}" FILES ${headers})
    set_target_properties(${target} PROPERTIES VERIFY_INTERFACE_HEADER_SETS ON)
  endif()
  # The module's folder, for the structure tests: a module without sources
  # has no other.
  set_target_properties(${target} PROPERTIES ORNIVEL_MODULE_DIR "${CMAKE_CURRENT_SOURCE_DIR}/${M_DIR}")
endfunction()

# ornivel_module_left_out(DIR <folder>)
# Says that this configuration builds no module of <folder> (the Qt layers
# of a build without them): the structure tests leave its files alone.
function(ornivel_module_left_out)
  cmake_parse_arguments(M "" "DIR" "" ${ARGN})
  cmake_path(ABSOLUTE_PATH M_DIR BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
  string(REGEX REPLACE "/$" "" M_DIR "${M_DIR}")
  set_property(GLOBAL APPEND PROPERTY ORNIVEL_MODULES_LEFT_OUT "${M_DIR}")
endfunction()

# ornivel_test(<target> DIR <folder> [NO_MAIN] [DEPS <targets>...])
# Every .cpp in <folder> becomes one test executable, registered with CTest as
# one test that runs all its cases in one process (starting a sanitised
# process per case would cost more than the cases themselves). Tests run with
# the build folder as working folder. NO_MAIN leaves main() to the test
# folder (GUI tests create their application first).
function(ornivel_test target)
  cmake_parse_arguments(T "NO_MAIN" "DIR" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${T_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_compile_options(${target} PRIVATE ${ORNIVEL_WARNINGS})
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${target} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock)
  if(NOT T_NO_MAIN)
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
  endif()
  if(NOT TARGET ornivel_test_support)
    message(FATAL_ERROR "ornivel_test_support must be defined before ${target}")
  endif()
  target_link_libraries(${target} PRIVATE ornivel_test_support)
  add_test(NAME ${target} COMMAND ${target} WORKING_DIRECTORY "${CMAKE_BINARY_DIR}")
endfunction()
