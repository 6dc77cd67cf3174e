# SPDX-License-Identifier: LGPL-2.1-or-later
# Installs the library alone into a staging prefix, then builds and runs a small program
# against it twice: through find_package(tarrowocx) and through pkg-config.
#
# Variables: BUILD_DIR, SOURCE_DIR (the consumer), WORK_DIR, CXX, CXX_FLAGS (sanitizers).
foreach(var BUILD_DIR SOURCE_DIR WORK_DIR CXX)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "failed (${rc}): ${command}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

set(stage ${WORK_DIR}/stage)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${stage} --component tarrowocx)

file(GLOB_RECURSE installed RELATIVE ${stage} ${stage}/*)
list(SORT installed)
message(STATUS "installed:\n  ${installed}")
foreach(expected include/tarrow/Tarrow.h include/tarrow/Error.h include/tarrow/Export.h
        pkgconfig/tarrowocx.pc cmake/tarrowocx/tarrowocxConfig.cmake
        cmake/tarrowocx/tarrowocxConfigVersion.cmake cmake/tarrowocx/tarrowocxTargets.cmake
        libtarrowocx.so libtarrowocx.so.2 libtarrowocx.so.2.4.0 share/doc/tarrowocx/LICENSE)
  string(REGEX MATCH "(^|;)[^;]*${expected}(;|$)" found "${installed}")
  if(NOT found)
    message(FATAL_ERROR "not installed: ${expected}")
  endif()
endforeach()
# Beside the library only its licence, which goes with it.
string(REGEX REPLACE "(^|;)share/doc/tarrowocx/LICENSE(;|$)" "\\1" others "${installed}")
string(REGEX MATCH "(^|;)(bin|share)/" foreign "${others}")
if(foreign)
  message(FATAL_ERROR "the library's component installed more than the library")
endif()

# Only the staged library may be found: nothing of the build tree.
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/cmake-build -G Ninja
    -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    -DCMAKE_PREFIX_PATH=${stage} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/cmake-build)
run(${WORK_DIR}/cmake-build/consumer)
message(STATUS "find_package consumer: ${run_output}")

file(GLOB_RECURSE pc_file ${stage}/*/tarrowocx.pc)
get_filename_component(pc_dir ${pc_file} DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
run(pkg-config --cflags --libs tarrowocx)
string(STRIP "${run_output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
separate_arguments(extra UNIX_COMMAND "${CXX_FLAGS}")
run(${CXX} -std=c++20 -Wall -Wextra -Wpedantic -Werror ${extra}
    ${SOURCE_DIR}/main.cpp ${flags} -o ${WORK_DIR}/pkg-consumer)
get_filename_component(lib_dir ${pc_dir} DIRECTORY)
run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${lib_dir} ${WORK_DIR}/pkg-consumer)
message(STATUS "pkg-config consumer: ${run_output}")
