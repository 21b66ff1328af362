# Writes own_texts.h: every text that begins a say() call in the sources,
# in UTF-8 as written there and in Shift_JIS as iconv converts it.
#
#   cmake -DICONV=iconv -DSOURCE_DIR=src -DHEADER=own_texts.h -P own_texts_table.cmake
#
# A text may use the escapes \n and \r and no other, so that what is
# converted here is exactly what the compiler makes of the literal. A text
# that iconv cannot convert whole stops the build.

cmake_minimum_required(VERSION 3.25)

foreach(variable ICONV SOURCE_DIR HEADER)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "own_texts_table.cmake: ${variable} is not set")
  endif()
endforeach()

# ============================== The texts of the sources ===================

# Each text is kept as the hex of its literal, as written: a list of hex
# strings sorts and drops a text said twice without tripping over the
# semicolons that some texts hold.
set(literals)
file(GLOB_RECURSE sources ${SOURCE_DIR}/*.cc ${SOURCE_DIR}/*.h)
list(SORT sources)
set(say_call [=[(^|[^A-Za-z0-9_])say\([ 	
]*"(([^"\\]|\\.)*)"]=])
foreach(source IN LISTS sources)
  file(READ ${source} rest)
  while(TRUE)
    string(REGEX MATCH "${say_call}" call "${rest}")
    if(call STREQUAL "")
      break()
    endif()
    string(HEX "${CMAKE_MATCH_2}" literal)
    list(APPEND literals ${literal})
    string(FIND "${rest}" "${call}" at)
    string(LENGTH "${call}" length)
    math(EXPR at "${at} + ${length}")
    string(SUBSTRING "${rest}" ${at} -1 rest)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES literals)
list(SORT literals)
if(NOT literals)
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
foreach(literal IN LISTS literals)
  # Back to the text as written, then to the bytes the compiler makes of it.
  string(LENGTH "${literal}" hex_length)
  set(written)
  set(at 0)
  while(at LESS hex_length)
    string(SUBSTRING "${literal}" ${at} 2 pair)
    math(EXPR at "${at} + 2")
    math(EXPR byte "0x${pair}")
    string(ASCII ${byte} character)
    string(APPEND written "${character}")
  endwhile()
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
endforeach()
file(REMOVE ${scratch}.utf8 ${scratch}.sjis)

# ============================== The header =================================

set(header "// The converter's own texts: each in UTF-8 as the sources say it, and in
// Shift_JIS (code page 932) as the build host's iconv converts it. Made by
// cmake/own_texts_table.cmake at build time; not to be edited.
#pragma once

#include \"platform/text/own_text.h\"

inline constexpr OwnText kOwnTexts[] = {
${entries}};
")
set(current)
if(EXISTS ${HEADER})
  file(READ ${HEADER} current)
endif()
if(NOT current STREQUAL header)
  file(WRITE ${HEADER} "${header}")
endif()
