# Helpers shared by every folder.
#
# kalyra_library(NAME TYPE DIR... [LIBS ...]) builds a library from every .cpp/.c below the
# given folders (their tests/ folders excluded). A library with no sources yet is an INTERFACE
# library so that dependants link against it unchanged once code arrives.
function(kalyra_library name type)
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS;PRIVATE_LIBS" ${ARGN})
  set(sources)
  foreach(dir ${ARG_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(FILTER found EXCLUDE REGEX "/tests/")
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(${name} ${type} ${sources})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
  endif()
endfunction()

# Test programs are most of what a test build compiles. KALYRA_TEST_CXX_FLAGS (say -Og) compiles
# their own sources more cheaply; the libraries under test keep the build's own flags.
set(KALYRA_TEST_CXX_FLAGS "" CACHE STRING "Extra compile options for the test programs' own sources")
function(kalyra_test_compile_options name)
  if(KALYRA_TEST_CXX_FLAGS)
    separate_arguments(flags UNIX_COMMAND "${KALYRA_TEST_CXX_FLAGS}")
    target_compile_options(${name} PRIVATE ${flags})
  endif()
endfunction()

# kalyra_tests(NAME DIR LIBS ...) builds one test program from DIR/*.cpp and registers its cases
# with ctest. Tests run with the folder of the test program as working folder.
function(kalyra_tests name dir)
  if(NOT KALYRA_TESTS)
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    KALYRA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    KALYRA_RUNTIME_DIR="${KALYRA_RUNTIME_DIR}")
  kalyra_test_compile_options(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES TIMEOUT 300)
endfunction()

# kalyra_bench(NAME SOURCES... LIBS ...) builds a Google Benchmark program (never run by ctest).
function(kalyra_bench name)
  if(NOT KALYRA_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark Threads::Threads)
endfunction()
