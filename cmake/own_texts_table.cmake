# Writes own_texts.h from the catalogue of the tool's texts: each text in
# UTF-8 as the catalogue spells it and in Shift_JIS as iconv converts the
# whole catalogue, and each name as a constant that say() takes.
#
#   cmake -DICONV=iconv -DCATALOGUE=catalogue.txt -DHEADER=generated/own_texts.h -P own_texts_table.cmake
#
# A line of the catalogue is a comment ("#"), empty, or a name, one blank
# and the text to the end of the line. A text may spell \n and \r and no
# other escape. A catalogue that iconv cannot convert whole, an unknown
# escape, and a name that is not a constant's or is given twice stop the
# build.

cmake_minimum_required(VERSION 3.25)

foreach(variable ICONV CATALOGUE HEADER)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "own_texts_table.cmake: ${variable} is not set")
  endif()
endforeach()

# ============================== The catalogue's lines ======================

# Reads the catalogue's bytes (as hex) a character at a time: with
# doubleByte, a Shift_JIS lead byte and the byte after it are one
# character, so that a trail byte 5Ch is never taken for a backslash.
# Gives the names and, for each, the hex of its text with the escapes
# made bytes.
function(own_texts_lines hex doubleByte names_out texts_out)
  string(LENGTH "${hex}" length)
  set(names)
  set(texts)
  set(field start)  # start, comment, name, text
  set(name)
  set(text)
  set(escaped FALSE)
  set(at 0)
  while(at LESS_EQUAL length)
    if(at EQUAL length)
      set(pair 0a)  # a last line without its line feed ends here
    else()
      string(SUBSTRING "${hex}" ${at} 2 pair)
    endif()
    math(EXPR at "${at} + 2")
    set(character ${pair})
    math(EXPR byte "0x${pair}")
    if(doubleByte AND at LESS length AND
       ((byte GREATER_EQUAL 129 AND byte LESS_EQUAL 159) OR (byte GREATER_EQUAL 224 AND byte LESS_EQUAL 252)))
      string(SUBSTRING "${hex}" ${at} 2 trail)
      math(EXPR at "${at} + 2")
      string(APPEND character ${trail})
    endif()
    if(character STREQUAL "0d")
      continue()
    elseif(character STREQUAL "0a")
      if(field STREQUAL "name")
        message(FATAL_ERROR "own_texts_table.cmake: ${name} has no text")
      elseif(field STREQUAL "text")
        if(NOT name MATCHES "^k[A-Z][A-Za-z0-9]*$")
          message(FATAL_ERROR "own_texts_table.cmake: \"${name}\" is no name of a text")
        endif()
        if(name IN_LIST names)
          message(FATAL_ERROR "own_texts_table.cmake: ${name} is given twice")
        endif()
        list(APPEND names ${name})
        list(APPEND texts "${text}")
      endif()
      set(field start)
      set(name)
      set(text)
      set(escaped FALSE)
    elseif(field STREQUAL "comment")
    elseif(field STREQUAL "start" AND character STREQUAL "23")
      set(field comment)
    elseif(field STREQUAL "start" OR field STREQUAL "name")
      if(character STREQUAL "20")
        set(field text)
      else()
        set(field name)
        string(ASCII ${byte} letter)
        string(APPEND name "${letter}")
      endif()
    elseif(escaped)
      if(character STREQUAL "6e")
        string(APPEND text 0a)
      elseif(character STREQUAL "72")
        string(APPEND text 0d)
      else()
        message(FATAL_ERROR "own_texts_table.cmake: ${name} uses an escape other than \\n and \\r")
      endif()
      set(escaped FALSE)
    elseif(character STREQUAL "5c")
      set(escaped TRUE)
    else()
      string(APPEND text ${character})
    endif()
  endwhile()
  set(${names_out} ${names} PARENT_SCOPE)
  set(${texts_out} ${texts} PARENT_SCOPE)
endfunction()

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
    elseif(byte EQUAL 63)
      string(APPEND text "\\?")  # never the start of a trigraph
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

get_filename_component(folder ${HEADER} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
set(shift_jis_file ${HEADER}.sjis)
execute_process(COMMAND ${ICONV} -f UTF-8 -t CP932
  INPUT_FILE ${CATALOGUE}
  OUTPUT_FILE ${shift_jis_file}
  ERROR_VARIABLE why
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${shift_jis_file})
  string(STRIP "${why}" why)
  message(FATAL_ERROR "own_texts_table.cmake: cannot be converted to Shift_JIS: ${CATALOGUE}: ${why}")
endif()
file(READ ${CATALOGUE} utf8_hex HEX)
file(READ ${shift_jis_file} shift_jis_hex HEX)
file(REMOVE ${shift_jis_file})

own_texts_lines("${utf8_hex}" FALSE names utf8_texts)
own_texts_lines("${shift_jis_hex}" TRUE shift_jis_names shift_jis_texts)
if(NOT names)
  message(FATAL_ERROR "own_texts_table.cmake: ${CATALOGUE} holds no text")
endif()
if(NOT names STREQUAL shift_jis_names)
  message(FATAL_ERROR "own_texts_table.cmake: the Shift_JIS catalogue does not line up with ${CATALOGUE}")
endif()

set(entries)
set(constants)
set(index 0)
foreach(name IN LISTS names)
  list(GET utf8_texts ${index} utf8)
  list(GET shift_jis_texts ${index} shift_jis)
  c_literal_of_hex("${utf8}" utf8)
  c_literal_of_hex("${shift_jis}" shift_jis)
  string(APPEND entries "    {\"${utf8}\",\n     \"${shift_jis}\"},  // ${name}\n")
  string(APPEND constants "inline constexpr OwnTextName<${index}> ${name}{};\n")
  math(EXPR index "${index} + 1")
endforeach()

set(header "// The tool's own texts, made from its catalogue: each in UTF-8, and in
// Shift_JIS (code page 932) as the build host's iconv converts it, and
// each name as the constant that say() takes. Made by
// cmake/own_texts_table.cmake at build time; not to be edited.
#pragma once

#include \"platform/text/own_text.h\"

inline constexpr OwnText kOwnTexts[] = {
${entries}};

${constants}")
set(current)
if(EXISTS ${HEADER})
  file(READ ${HEADER} current)
endif()
if(NOT current STREQUAL header)
  file(WRITE ${HEADER} "${header}")
endif()
