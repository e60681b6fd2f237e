# Helpers shared by every folder.
#
# KALYRA_UNITY compiles a library's sources in batches of KALYRA_UNITY_BATCH, one compiler run per
# batch: the headers are read once a batch instead of once a file, which is most of a cold
# sanitized build. Off by default, where one edited file should recompile alone.
option(KALYRA_UNITY "Compile the libraries' sources in batches (unity build)" OFF)
set(KALYRA_UNITY_BATCH 12 CACHE STRING "Sources per batch of a unity build")

# kalyra_unity(TARGET [ALONE file...]) batches TARGET's sources when KALYRA_UNITY is on. The ALONE
# files (names without folder) compile on their own: their file-local helpers share names with
# another file's. Source properties belong to the folder that defines the target: call it there.
function(kalyra_unity target)
  cmake_parse_arguments(ARG "" "" "ALONE" ${ARGN})
  if(NOT KALYRA_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KALYRA_UNITY_BATCH})
  if(ARG_ALONE)
    get_target_property(sources ${target} SOURCES)
    foreach(source ${sources})
      get_filename_component(file ${source} NAME)
      if(file IN_LIST ARG_ALONE)
        set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endif()
endfunction()

# kalyra_library(NAME TYPE DIR... [LIBS ...] [UNITY_ALONE file...]) builds a library from every
# .cpp/.c below the given folders (their tests/ folders excluded), in unity batches when
# KALYRA_UNITY is on (UNITY_ALONE: see kalyra_unity). A library with no sources yet is an
# INTERFACE library so that dependants link against it unchanged once code arrives.
function(kalyra_library name type)
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS;PRIVATE_LIBS;UNITY_ALONE" ${ARGN})
  set(sources)
  foreach(dir ${ARG_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(FILTER found EXCLUDE REGEX "/tests/")
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(${name} ${type} ${sources})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    kalyra_unity(${name} ALONE ${ARG_UNITY_ALONE})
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

# kalyra_tests(NAME DIR LIBS ... [UNITY_ALONE file...]) builds one test program from DIR/*.cpp, in
# unity batches when KALYRA_UNITY is on (UNITY_ALONE: see kalyra_unity), and registers its cases
# with ctest. Tests run with the folder of the test program as working folder.
function(kalyra_tests name dir)
  if(NOT KALYRA_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "UNITY_ALONE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_UNPARSED_ARGUMENTS} GTest::gtest GTest::gtest_main GTest::gmock
                        Threads::Threads)
  kalyra_unity(${name} ALONE ${ARG_UNITY_ALONE})
  if(KALYRA_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A batch includes the test sources, so GCC takes their anonymous-namespace fixtures, bases of
    # the tests' classes, for a header's.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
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
  add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/tools/bench/common/ProgramMemory.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} platform_core benchmark::benchmark Threads::Threads)
endfunction()
