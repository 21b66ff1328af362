# Writes own_texts.h: every text that a say() call in the sources begins
# with, in UTF-8 as written there and in Shift_JIS as iconv converts it;
# and beside it own_texts.txt, the plain list of those texts for the build
# steps that need to know every character the tool can say.
#
#   cmake -DICONV=iconv -DSOURCE_DIR=src -DHEADER=generated/own_texts.h -P own_texts_table.cmake
#
# The sources are read as the compiler reads them (own_texts_scan.cmake):
# a say( in a comment or a literal is no call, and a text made of adjacent
# literals is taken joined. A text may use the escapes \n and \r and no
# other, so that what is converted here is exactly what the compiler makes
# of the literal. A text that iconv cannot convert whole stops the build.
#
# The list is UTF-8, one text a line, sorted by its bytes and each once,
# spelled as in the sources (a line end in a text stays the two characters
# \n or \r). Either file is rewritten only when its content changes, so
# that editing a source does not remake what depends on them.

cmake_minimum_required(VERSION 3.25)

foreach(variable ICONV SOURCE_DIR HEADER)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "own_texts_table.cmake: ${variable} is not set")
  endif()
endforeach()
get_filename_component(folder ${HEADER} DIRECTORY)
set(list_file ${folder}/own_texts.txt)

include(${CMAKE_CURRENT_LIST_DIR}/own_texts_scan.cmake)

# ============================== The texts of the sources ===================

# Each text is known by the hex of its spelling, which own_text_<hex> holds.
set(keys)
file(GLOB_RECURSE sources ${SOURCE_DIR}/*.cc ${SOURCE_DIR}/*.h)
list(SORT sources)
foreach(source IN LISTS sources)
  own_texts_said_in(${source} said)
  list(APPEND keys ${said})
endforeach()
list(REMOVE_DUPLICATES keys)
list(SORT keys)
if(NOT keys)
  message(FATAL_ERROR "own_texts_table.cmake: no say() text found in ${SOURCE_DIR}")
endif()

# ============================== Bytes as a C++ literal =====================

# Printable ASCII stays readable; everything else is a three-digit octal
# escape, which no following character can lengthen.
function(c_literal_of_hex hex out)
  set(text)
  string(LENGTH "${hex}" hex_length)
  set(at 0)
  while(at LESS hex_length)
    string(SUBSTRING "${hex}" ${at} 2 pair)
    math(EXPR at "${at} + 2")
    math(EXPR byte "0x${pair}")
    if(byte EQUAL 10)
      string(APPEND text "\\n")
    elseif(byte EQUAL 13)
      string(APPEND text "\\r")
    elseif(byte EQUAL 34 OR byte EQUAL 92)
      string(ASCII ${byte} character)
      string(APPEND text "\\${character}")
    elseif(byte GREATER_EQUAL 32 AND byte LESS 127)
      string(ASCII ${byte} character)
      string(APPEND text "${character}")
    else()
      math(EXPR high "${byte} >> 6")
      math(EXPR middle "(${byte} >> 3) & 7")
      math(EXPR low "${byte} & 7")
      string(APPEND text "\\${high}${middle}${low}")
    endif()
  endwhile()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# ============================== Conversion =================================

string(RANDOM LENGTH 8 scratch_name)
set(scratch ${HEADER}.${scratch_name})
set(entries)
set(listed)
foreach(key IN LISTS keys)
  set(written "${own_text_${key}}")
  # The bytes the compiler makes of the literal.
  string(REPLACE "\\n" "\n" text "${written}")
  string(REPLACE "\\r" "\r" text "${text}")
  if(text MATCHES "\\\\")
    message(FATAL_ERROR
      "own_texts_table.cmake: say(\"${written}\") uses an escape other than \\n and \\r")
  endif()

  file(WRITE ${scratch}.utf8 "${text}")
  execute_process(COMMAND ${ICONV} -f UTF-8 -t CP932
    INPUT_FILE ${scratch}.utf8
    OUTPUT_FILE ${scratch}.sjis
    ERROR_VARIABLE why
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    file(REMOVE ${scratch}.utf8 ${scratch}.sjis)
    message(FATAL_ERROR
      "own_texts_table.cmake: the text \"${written}\" cannot be converted to Shift_JIS: ${why}")
  endif()
  file(READ ${scratch}.sjis shift_jis HEX)
  c_literal_of_hex("${shift_jis}" shift_jis)
  string(APPEND entries "    {\"${written}\",\n     \"${shift_jis}\"},\n")
  string(APPEND listed "${written}\n")
endforeach()
file(REMOVE ${scratch}.utf8 ${scratch}.sjis)

# ============================== The header and the list ====================

function(write_if_changed file content)
  set(current)
  if(EXISTS ${file})
    file(READ ${file} current)
  endif()
  if(NOT current STREQUAL content)
    file(WRITE ${file} "${content}")
  endif()
endfunction()

set(header "// The converter's own texts: each in UTF-8 as the sources say it, and in
// Shift_JIS (code page 932) as the build host's iconv converts it. Made by
// cmake/own_texts_table.cmake at build time; not to be edited.
#pragma once

#include \"platform/text/own_text.h\"

inline constexpr OwnText kOwnTexts[] = {
${entries}};
")
write_if_changed(${HEADER} "${header}")
write_if_changed(${list_file} "${listed}")
