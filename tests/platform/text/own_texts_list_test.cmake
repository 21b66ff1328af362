# Makes the table of a fixture folder's texts, then holds the list written
# beside it, and the UTF-8 texts of the header's table, against the list
# that the folder must give.
#
#   cmake -DICONV=iconv -DTABLE_SCRIPT=cmake/own_texts_table.cmake
#     -DSOURCE_DIR=fixtures/calls -DEXPECTED=fixtures/calls/expected_own_texts.txt
#     -DFOLDER=scratch/calls -P own_texts_list_test.cmake

cmake_minimum_required(VERSION 3.25)

foreach(variable ICONV TABLE_SCRIPT SOURCE_DIR EXPECTED FOLDER)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "own_texts_list_test.cmake: ${variable} is not set")
  endif()
endforeach()

# A list left by an earlier run must not pass for this one's.
file(REMOVE_RECURSE ${FOLDER})
execute_process(COMMAND ${CMAKE_COMMAND} -DICONV=${ICONV} -DSOURCE_DIR=${SOURCE_DIR}
    -DHEADER=${FOLDER}/own_texts.h -P ${TABLE_SCRIPT}
  RESULT_VARIABLE status
  ERROR_VARIABLE why)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the table of ${SOURCE_DIR} was not made: ${why}")
endif()

file(READ ${EXPECTED} expected)
file(READ ${FOLDER}/own_texts.txt listed)
if(NOT listed STREQUAL expected)
  message(FATAL_ERROR "own_texts.txt holds\n${listed}where it should hold\n${expected}")
endif()

# Each entry down to its UTF-8 text, one a line: what is left is the list.
file(READ ${FOLDER}/own_texts.h header)
string(FIND "${header}" "kOwnTexts[] = {\n" start)
string(FIND "${header}" "\n};" end)
math(EXPR start "${start} + 16")
math(EXPR length "${end} + 1 - ${start}")
string(SUBSTRING "${header}" ${start} ${length} entries)
string(REGEX REPLACE "    {\"([^\n]*)\",\n     \"[^\n]*\"},\n" "\\1\n" tabled "${entries}")
if(NOT tabled STREQUAL expected)
  message(FATAL_ERROR "own_texts.h's table holds\n${tabled}where it should hold\n${expected}")
endif()
