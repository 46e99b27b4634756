# Fuzz targets of the updates' parsers: the version document and the archive entry names.
# With clang they are libFuzzer programs (run one with its seed corpus:
#   build/fuzz/version_document_fuzz tests/fixtures/updates/version_documents);
# with another compiler each runs its seed corpus as a test.
set(updates_fuzz_seeds ${PROJECT_SOURCE_DIR}/tests/fixtures/updates)
foreach(target version_document archive_entry_name)
  add_executable(${target}_fuzz ${CMAKE_CURRENT_LIST_DIR}/${target}_fuzz.cpp)
  target_link_libraries(${target}_fuzz PRIVATE vurn_updates)
  set_target_properties(${target}_fuzz PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target}_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${target}_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  else()
    target_sources(${target}_fuzz PRIVATE ${CMAKE_CURRENT_LIST_DIR}/replay_main.cpp)
    if(VURN_TESTS)
      file(GLOB seeds ${updates_fuzz_seeds}/${target}s/*)
      add_test(NAME fuzz_seeds_${target} COMMAND ${target}_fuzz ${seeds})
    endif()
  endif()
endforeach()
