# Checks that the plugin's dynamic symbols are exactly the two GStreamer
# looks it up by, so that nothing of the element, of the library's core it
# carries or of the C++ library's templates can bind to, or be bound by, the
# host application and its other plugins.
cmake_minimum_required(VERSION 3.25)

foreach(var PLUGIN NM)
  if(NOT ${var})
    message(FATAL_ERROR "plugin_exports: ${var} is not set")
  endif()
endforeach()

execute_process(COMMAND ${NM} -D --defined-only ${PLUGIN}
                OUTPUT_VARIABLE nm_out RESULT_VARIABLE nm_rc)
if(NOT nm_rc EQUAL 0)
  message(FATAL_ERROR "plugin_exports: ${NM} failed on ${PLUGIN}")
endif()

set(expected gst_plugin_quillon_get_desc gst_plugin_quillon_register)
set(exported "")
string(REPLACE "\n" ";" nm_lines "${nm_out}")
foreach(line IN LISTS nm_lines)
  if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] (.+)$")
    list(APPEND exported "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(SORT exported)
if(NOT exported STREQUAL expected)
  list(JOIN exported "\n  " text)
  message(FATAL_ERROR "plugin_exports: ${PLUGIN} exports, where only ${expected} are expected:\n  ${text}")
endif()
list(JOIN expected ", " names)
message(STATUS "plugin_exports: ${names}, as expected")
