# Installs the build at BUILD_DIR into a scratch prefix, then builds and runs
# the client in SOURCE_DIR against it: through find_package, then through
# pkg-config.  Any failed step fails the test.
function(run_step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " cmd "${ARGN}")
    message(FATAL_ERROR "step failed (${rc}): ${cmd}")
  endif()
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

run_step(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# The installed search tool (when the build has it) finds its library
# from bin/ without any environment.
if(EXISTS ${prefix}/bin/morvik-grep)
  file(WRITE ${WORK_DIR}/grep-input.txt "one\ntwo alpha\n")
  execute_process(COMMAND ${prefix}/bin/morvik-grep -n alpha ${WORK_DIR}/grep-input.txt
    OUTPUT_VARIABLE grep_out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT grep_out STREQUAL "2:two alpha\n")
    message(FATAL_ERROR "installed morvik-grep: status ${rc}, output '${grep_out}'")
  endif()
endif()

# Through the CMake package.
run_step(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
  -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
  -DCMAKE_BUILD_TYPE=Release)
run_step(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run_step(${WORK_DIR}/build/consumer)
run_step(${WORK_DIR}/build/consumer_mt)

# Through pkg-config.
find_program(PKG_CONFIG pkg-config REQUIRED)
set(ENV{PKG_CONFIG_PATH} "")
file(GLOB_RECURSE pc_files ${prefix}/*/morvik_regex.pc)
list(GET pc_files 0 pc_file)
get_filename_component(pc_dir ${pc_file} DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
foreach(lib morvik_regex morvik_regex_mt)
  execute_process(COMMAND ${PKG_CONFIG} --cflags --libs ${lib}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pkg-config does not know ${lib}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  separate_arguments(extra UNIX_COMMAND "${CXX_FLAGS}")
  run_step(${CXX} -std=c++17 ${extra} ${SOURCE_DIR}/main.cpp -o ${WORK_DIR}/pc_${lib} ${flags})
  # The library directory comes from pkg-config too.
  execute_process(COMMAND ${PKG_CONFIG} --variable=libdir ${lib}
    OUTPUT_VARIABLE libdir OUTPUT_STRIP_TRAILING_WHITESPACE)
  run_step(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${libdir} ${WORK_DIR}/pc_${lib})
endforeach()
