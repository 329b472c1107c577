# The README's install sequence, word for word, on a fresh clone of the
# repository: configure and build the tool preset, install it, then build a
# program against it with pkg-config and an rpath, and run both.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(clone ${WORK}/quillon)
set(prefix ${WORK}/prefix)

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${here} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

set(here ${WORK})
execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --git-dir RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 0)
  message("SKIPPED: ${SOURCE_DIR} is not a git checkout")
  return()
endif()
run(${GIT} clone --quiet ${SOURCE_DIR} ${clone})

set(here ${clone})
run(${CMAKE_COMMAND} --preset tool)
run(${CMAKE_COMMAND} --build --preset tool -j 4)
run(${CMAKE_COMMAND} --install build/tool --prefix ${prefix})
run(${prefix}/bin/quillon-convert --version)
# The preset builds the library and the tool only.
if(EXISTS ${prefix}/${LIBDIR}/gstreamer-1.0)
  message(FATAL_ERROR "the tool preset installed ${LIBDIR}/gstreamer-1.0, the GStreamer plugin")
endif()

set(here ${WORK})
set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
run(${PKG_CONFIG} --cflags --libs quillon)
separate_arguments(pc_flags UNIX_COMMAND "${output}")
run(${PKG_CONFIG} --variable=libdir quillon)
string(STRIP "${output}" libdir)
run(c++ ${clone}/tests/package/consumer/consumer.cc ${pc_flags} -Wl,-rpath,${libdir} -o app)
run(${WORK}/app)
