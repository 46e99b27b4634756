cmake_minimum_required(VERSION 3.25)
# Checks that every folder of src/ includes only folders below it.
# Run as: cmake -DSRC=<src dir> -P CheckLayers.cmake
set(floors platform core catalogue airports simlink feed traffic updates app ui)
# The one arrow that runs up: the traffic reader hands each batch straight to the
# traffic manager's buffer.
set(allowed "feed -> traffic/feed_handover.h")

file(GLOB_RECURSE files RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.cpp")
set(faults "")
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" floor "${file}")
  list(FIND floors "${floor}" level)
  if(level EQUAL -1)
    continue()
  endif()
  file(STRINGS "${SRC}/${file}" lines REGEX "^#include \"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
    string(REGEX MATCH "^[^/]+" target "${header}")
    list(FIND floors "${target}" targetLevel)
    if(targetLevel GREATER level AND NOT "${floor} -> ${header}" IN_LIST allowed)
      string(APPEND faults "\n  ${file} includes ${header}")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "includes that run up the layers:${faults}")
endif()
