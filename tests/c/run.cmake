# Installs the build at BUILD_DIR into a scratch prefix, then compiles the C
# program in SOURCE_DIR against the installed header with the C compiler in
# strict C99 mode, links it once against each library and runs it.  Any
# failed step fails the test.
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

file(GLOB_RECURSE libs ${prefix}/*/libmorvik_regex.so)
list(LENGTH libs found)
if(NOT found EQUAL 1)
  message(FATAL_ERROR "expected one installed libmorvik_regex.so, found: ${libs}")
endif()
get_filename_component(libdir ${libs} DIRECTORY)

separate_arguments(extra UNIX_COMMAND "${C_FLAGS}")
foreach(lib morvik_regex morvik_regex_mt)
  set(exe ${WORK_DIR}/c_program_${lib})
  run_step(${C_COMPILER} -std=c99 -Wall -Wextra -Wpedantic -Werror ${extra}
    -I${prefix}/include ${SOURCE_DIR}/main.c -o ${exe} -L${libdir} -l${lib})
  run_step(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${libdir} ${exe})
endforeach()
