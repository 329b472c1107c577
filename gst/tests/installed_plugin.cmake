# Installs the build into a fresh prefix and asks gst-inspect-1.0 for the
# element from <libdir>/gstreamer-1.0 there: the plugin carries the library's
# core inside, so it needs nothing else of the installed tree. The plugin
# states the project's licence, and an origin that is no bare name.
cmake_minimum_required(VERSION 3.25)

set(prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed (${rc}): ${err}")
endif()
set(plugin ${prefix}/${LIBDIR}/gstreamer-1.0/libgstquillon.so)
if(NOT EXISTS ${plugin})
  message(FATAL_ERROR "not installed: ${LIBDIR}/gstreamer-1.0/libgstquillon.so")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env GST_PLUGIN_PATH=${prefix}/${LIBDIR}/gstreamer-1.0
                        GST_REGISTRY=${WORK}/registry.bin ${INSPECT} quillonconvert
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "Filename +${plugin}")
  message(FATAL_ERROR "gst-inspect-1.0 does not find the installed element (${rc}):\n${out}\n${err}")
endif()
foreach(field "License +BSD" "Origin URL +Unknown package origin")
  if(NOT out MATCHES "\n +${field}\n")
    message(FATAL_ERROR "gst-inspect-1.0 does not show the plugin's ${field}:\n${out}")
  endif()
endforeach()
