# Compiles every_header.cpp with one compiler and one language standard
# under the warning flags clients use, warnings as errors; fails first when
# a header under include/ is not in the translation unit's list.
#
#   cmake -DCOMPILER=... -DSTANDARD=17 -DSOURCE=.../every_header.cpp
#         -DINCLUDE_DIR=.../include -DOUTPUT=.../every_header.o -P check.cmake
foreach(var COMPILER STANDARD SOURCE INCLUDE_DIR OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check.cmake needs -D${var}=...")
  endif()
endforeach()

file(READ ${SOURCE} text)
file(GLOB_RECURSE headers RELATIVE ${INCLUDE_DIR} ${INCLUDE_DIR}/*.hpp ${INCLUDE_DIR}/*.h)
set(missing "")
foreach(h ${headers})
  string(FIND "${text}" "#include <${h}>" at)
  if(at EQUAL -1)
    list(APPEND missing ${h})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "public headers missing from ${SOURCE}: ${missing}")
endif()

set(flags -std=c++${STANDARD} -O2 -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Werror)
message(STATUS "${COMPILER} ${flags}")
execute_process(
  COMMAND ${COMPILER} ${flags} -I${INCLUDE_DIR} -c ${SOURCE} -o ${OUTPUT}
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the public headers do not compile cleanly (exit ${rc}):\n${out}")
endif()
list(LENGTH headers count)
message(STATUS "${count} headers compile without warnings")
