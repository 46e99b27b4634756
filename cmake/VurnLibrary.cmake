# One static library per subsystem folder. Sources are found by glob so that
# a new file needs no edit here; EXCLUDE names sub-folders that are libraries
# of their own.
function(vurn_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${dir}/${ex}/")
  endforeach()
  if(NOT sources)
    # Still a static library, so that libraries may name each other both ways.
    set(sources "${PROJECT_BINARY_DIR}/empty_${name}.cpp")
    file(WRITE "${sources}" "")
  endif()
  add_library(vurn_${name} STATIC ${sources})
  target_include_directories(vurn_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(vurn_${name} PUBLIC ${ARG_DEPS})
endfunction()

# A build-machine path as the built programs must name it: a Windows build run
# under Wine sees the machine's root as drive Z:, and "/x" alone would be
# relative to whatever drive is current.
function(vurn_runtime_path out path)
  if(WIN32 AND CMAKE_CROSSCOMPILING)
    set(path "Z:${path}")
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

# One test program per subsystem: every tests/<name>/*.cpp file.
# SHARD_COST: the shards' COST for ctest, which starts the costliest tests first (a clean build
# has no times of an earlier run to go by): see vurn_test_shards.
function(vurn_tests name)
  cmake_parse_arguments(ARG "" "SHARD_COST" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_tests ${sources})
  target_include_directories(${name}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name}_tests PRIVATE ${ARG_DEPS} vurn_testsupport GTest::gtest_main GTest::gmock)
  vurn_runtime_path(fixtures "${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
  vurn_runtime_path(binaries "${PROJECT_BINARY_DIR}")
  target_compile_definitions(${name}_tests PRIVATE VURN_FIXTURES="${fixtures}" VURN_BINARY_DIR="${binaries}")
  # The tests' own files compile in half the time or less unoptimised (gcc's -Og is quicker still
  # than its -O0, and keeps the code fair): little of what they run is theirs. The program's code,
  # the test support (the trajectory checker) and the stand-ins stay as the build optimises them.
  target_compile_options(${name}_tests PRIVATE $<IF:$<CXX_COMPILER_ID:GNU>,-Og,-O0>)
  # A test may take minutes under the sanitizers or Wine on two cores (the demo's whole scenario: about
  # 2 min under ThreadSanitizer); a hang still fails.
  if(VURN_TEST_SHARDS GREATER 0)
    vurn_test_shards(${name}_tests ${VURN_TEST_SHARDS} ${ARG_SHARD_COST})
  else()
    gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
  endif()
  add_dependencies(vurn_test_programs ${name}_tests)
endfunction()

# A test program run whole, in shards that GoogleTest deals its tests into (<program>.shard<i>),
# instead of once per test: under Wine a program takes some 0.15 s to start, which for 1,350
# tests was half the time of the Windows tests, and under AddressSanitizer or ThreadSanitizer
# 0.1 s and more (the traffic tests' own start-up on top: a third of their sanitizer runs).
# Each shard prints only what failed. VURN_TEST_SHARDS_EXCLUDE is left out: the Windows window
# tests that read their pixels back from the display have an entry of their own (GuiWin32.all,
# tests/CMakeLists.txt).
# A program whose shards take much longer than the rest gives them a cost (an optional third
# argument): ctest -j then starts them first and fills the cores with the short ones at the end,
# instead of starting them last in the order of the programs, when one core ran the last long
# shard alone for 10 s and more under each sanitizer.
function(vurn_test_shards program count)
  math(EXPR last "${count} - 1")
  foreach(shard RANGE ${last})
    add_test(NAME ${program}.shard${shard} COMMAND ${program} --gtest_filter=-${VURN_TEST_SHARDS_EXCLUDE})
    set_tests_properties(${program}.shard${shard} PROPERTIES TIMEOUT 600
                         ENVIRONMENT "GTEST_TOTAL_SHARDS=${count};GTEST_SHARD_INDEX=${shard};GTEST_BRIEF=1")
    if(ARGC GREATER 2)
      set_tests_properties(${program}.shard${shard} PROPERTIES COST ${ARGV2})
    endif()
  endforeach()
endfunction()
