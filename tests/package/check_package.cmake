# Installs the build into a fresh prefix, then builds and runs a small
# consumer against it twice: through find_package(quillon) and through
# pkg-config. Also runs the installed tool, which must find the installed
# library from its own place.
cmake_minimum_required(VERSION 3.25)

set(prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${WORK})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(file ${LIBDIR}/libquillon.so include/quillon.h ${LIBDIR}/cmake/quillon/quillonConfig.cmake
             ${LIBDIR}/pkgconfig/quillon.pc ${LIBDIR}/libquillon-frame.so
             ${LIBDIR}/libquillon-frame.so.0 ${LIBDIR}/libquillon-frame.a include/quillon/frame.h
             ${LIBDIR}/pkgconfig/quillon-frame.pc)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
if(TOOL)
  run(${prefix}/bin/quillon-convert --size 64x32 --info nv12tile)
endif()

# Through the CMake package.
run(${CMAKE_COMMAND} -S ${CONSUMER} -B ${WORK}/cmake -G Ninja -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_FLAGS=${FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK}/cmake)
run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${prefix}/${LIBDIR} ${WORK}/cmake/consumer)

# Through pkg-config.
run(${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/${LIBDIR}/pkgconfig
    ${PKG_CONFIG} --cflags --libs quillon)
separate_arguments(pc_flags UNIX_COMMAND "${output}")
separate_arguments(flags UNIX_COMMAND "${FLAGS}")
run(${CXX} ${flags} ${CONSUMER}/consumer.cc ${pc_flags} -o ${WORK}/pkg-config-consumer)
run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${prefix}/${LIBDIR} ${WORK}/pkg-config-consumer)

# Outside the loader's own directories, a program linked that way does not
# start by itself: the README's ways out are LD_LIBRARY_PATH (above) and an
# rpath from pkg-config's libdir.
execute_process(COMMAND ${WORK}/pkg-config-consumer RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "libquillon.so: cannot open shared object file")
  message(FATAL_ERROR "expected the loader to miss libquillon.so without help (${rc}): ${err}")
endif()
run(${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/${LIBDIR}/pkgconfig
    ${PKG_CONFIG} --variable=libdir quillon)
string(STRIP "${output}" libdir)
run(${CXX} ${flags} ${CONSUMER}/consumer.cc ${pc_flags} -Wl,-rpath,${libdir} -o ${WORK}/rpath-consumer)
run(${WORK}/rpath-consumer)

# libquillon-frame from a C11 program: through find_package(quillon), shared
# (quillon::frame) and static (quillon::frame_static, which runs with no
# help from the loader), and through pkg-config quillon-frame.
set(link_cxx OFF)
if(FLAGS)
  set(link_cxx ON)
endif()
run(${CMAKE_COMMAND} -S ${FRAME_CONSUMER} -B ${WORK}/frame-cmake -G Ninja
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_C_COMPILER=${CC} -DCMAKE_CXX_COMPILER=${CXX}
    -DFRAME_CONSUMER_LINK_CXX=${link_cxx} "-DCMAKE_C_FLAGS=${FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK}/frame-cmake)
run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${prefix}/${LIBDIR} ${WORK}/frame-cmake/frame_consumer_shared)
run(${WORK}/frame-cmake/frame_consumer_static)

run(${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/${LIBDIR}/pkgconfig
    ${PKG_CONFIG} --cflags quillon-frame)
separate_arguments(frame_cflags UNIX_COMMAND "${output}")
run(${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/${LIBDIR}/pkgconfig
    ${PKG_CONFIG} --libs quillon-frame)
separate_arguments(frame_libs UNIX_COMMAND "${output}")
set(linker ${CC})
if(link_cxx)
  set(linker ${CXX})
endif()
run(${CC} ${flags} -std=c11 -pedantic-errors -Wall -Wextra -Werror -c
    ${FRAME_CONSUMER}/frame_consumer.c ${frame_cflags} -o ${WORK}/frame-consumer.o)
run(${linker} ${flags} ${WORK}/frame-consumer.o ${frame_libs} -o ${WORK}/pkg-config-frame-consumer)
run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${prefix}/${LIBDIR} ${WORK}/pkg-config-frame-consumer)
