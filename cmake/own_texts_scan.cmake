# Finds the texts that one source says: the first argument of each say()
# call, read the way the compiler reads it.
#
#   own_texts_said_in(source keys)
#
# Comments and the string and character literals around the calls are
# stepped over whole, so a say( inside them is not taken. A call's text is
# the run of adjacent plain string literals that makes its first argument,
# joined as the compiler joins them (blanks, line ends and comments may
# stand between them); a first argument that is anything else is left to
# the compiler. A longer name that holds say (mysay, say_) is no call, and
# neither is the name that a #define defines.
#
# Each text is handed back as the hex of its literals as written, joined
# (a list of hex strings sorts in byte order and holds texts with
# semicolons); the text itself is set in own_text_<hex>, for the caller.

# Each pattern but the first is anchored and tried with if(MATCHES), which,
# unlike string(REGEX), takes a match of nothing; the rest is then cut by
# the length of what matched.

# The next piece that matters: a quote with the name or number run straight
# before it, a name that holds say, a comment's start, or a #define with
# its name.
set(own_texts_piece
  "[A-Za-z0-9_]*([\"']|say[A-Za-z0-9_]*)|//|/\\*|#[ \t]*define[ \t]+[A-Za-z_][A-Za-z0-9_]*")
# The rest of a string literal after its opening quote: its body, then the
# closing quote. A backslash takes the character after it, line end or not.
set(own_texts_string_rest "^([^\"\\\\\n]*(\\\\.[^\"\\\\\n]*)*)\"")
set(own_texts_character_rest "^[^'\\\\\n]*(\\\\.[^'\\\\\n]*)*'")
# What stands between two tokens without being one: blanks, line ends and
# spliced lines (comments are stepped over apart).
set(own_texts_blank "^([ \t\r\n]+|\\\\\r?\n)")

# ============================== Stepping over ==============================

# Cuts the first length bytes off the rest.
macro(own_texts_cut rest_variable length)
  string(SUBSTRING "${${rest_variable}}" ${length} -1 ${rest_variable})
endmacro()

# The rest of a // comment, up to its line end; a line that ends in a
# backslash carries the comment on.
function(own_texts_skip_line_comment rest_variable)
  set(rest "${${rest_variable}}")
  while(TRUE)
    string(FIND "${rest}" "\n" end)
    if(end EQUAL -1)
      set(rest "")
      break()
    endif()
    string(SUBSTRING "${rest}" 0 ${end} line)
    math(EXPR end "${end} + 1")
    string(SUBSTRING "${rest}" ${end} -1 rest)
    if(NOT line MATCHES "\\\\\r?$")
      break()
    endif()
  endwhile()
  set(${rest_variable} "${rest}" PARENT_SCOPE)
endfunction()

# The rest of a /* */ comment; one left open runs to the end of the file.
function(own_texts_skip_block_comment rest_variable)
  string(FIND "${${rest_variable}}" "*/" end)
  if(end EQUAL -1)
    set(${rest_variable} "" PARENT_SCOPE)
    return()
  endif()
  math(EXPR end "${end} + 2")
  string(SUBSTRING "${${rest_variable}}" ${end} -1 rest)
  set(${rest_variable} "${rest}" PARENT_SCOPE)
endfunction()

# Blanks and comments, as many as stand there.
function(own_texts_skip_blanks rest_variable)
  set(rest "${${rest_variable}}")
  while(TRUE)
    if(rest MATCHES "${own_texts_blank}")
      string(LENGTH "${CMAKE_MATCH_0}" length)
      own_texts_cut(rest ${length})
    endif()
    string(SUBSTRING "${rest}" 0 2 start)
    if(start STREQUAL "//")
      string(SUBSTRING "${rest}" 2 -1 rest)
      own_texts_skip_line_comment(rest)
    elseif(start STREQUAL "/*")
      string(SUBSTRING "${rest}" 2 -1 rest)
      own_texts_skip_block_comment(rest)
    else()
      break()
    endif()
  endwhile()
  set(${rest_variable} "${rest}" PARENT_SCOPE)
endfunction()

# The rest of a literal after its opening quote, with the suffix that may
# follow it. One left open on its line is no literal: only its quote goes.
function(own_texts_skip_literal rest_variable quote prefix)
  set(rest "${${rest_variable}}")
  if(quote STREQUAL "'" AND prefix MATCHES "^[0-9]")
    # A digit separator (1'000'000): the number goes on after it.
    if(rest MATCHES "^[A-Za-z0-9_.]*('[A-Za-z0-9_.]+)*")
      string(LENGTH "${CMAKE_MATCH_0}" length)
      own_texts_cut(rest ${length})
    endif()
  elseif(quote STREQUAL "'")
    if(rest MATCHES "${own_texts_character_rest}")
      string(LENGTH "${CMAKE_MATCH_0}" length)
      own_texts_cut(rest ${length})
    endif()
  elseif(prefix MATCHES "^(u8|u|U|L)?R$")
    # A raw literal ends only at its own closing delimiter.
    if(rest MATCHES "^([^ ()\\\\\t\r\n]*)\\(")
      string(FIND "${rest}" ")${CMAKE_MATCH_1}\"" end)
      if(end EQUAL -1)
        set(rest "")
      else()
        string(LENGTH ")${CMAKE_MATCH_1}\"" length)
        math(EXPR end "${end} + ${length}")
        own_texts_cut(rest ${end})
      endif()
    endif()
  elseif(rest MATCHES "${own_texts_string_rest}")
    string(LENGTH "${CMAKE_MATCH_0}" length)
    own_texts_cut(rest ${length})
  endif()
  # A user-defined literal's suffix belongs to the literal.
  if(rest MATCHES "^[A-Za-z_][A-Za-z0-9_]*")
    string(LENGTH "${CMAKE_MATCH_0}" length)
    own_texts_cut(rest ${length})
  endif()
  set(${rest_variable} "${rest}" PARENT_SCOPE)
endfunction()

# ============================== A call =====================================

# Reads a call's text from the rest after the name say. Sets text to the
# joined literals as written, or leaves it unset when no text begins the
# call. The rest goes on after the literals, so that the call's other
# arguments are read as any other code.
function(own_texts_read_call rest_variable text_variable)
  set(rest "${${rest_variable}}")
  own_texts_skip_blanks(rest)
  string(SUBSTRING "${rest}" 0 1 start)
  if(NOT start STREQUAL "(")
    set(${rest_variable} "${rest}" PARENT_SCOPE)
    return()
  endif()
  own_texts_cut(rest 1)
  own_texts_skip_blanks(rest)
  set(literals 0)
  set(text "")
  while(TRUE)
    string(SUBSTRING "${rest}" 0 1 start)
    if(NOT start STREQUAL "\"")
      break()
    endif()
    own_texts_cut(rest 1)
    if(NOT rest MATCHES "${own_texts_string_rest}")
      break()
    endif()
    string(APPEND text "${CMAKE_MATCH_1}")
    math(EXPR literals "${literals} + 1")
    string(LENGTH "${CMAKE_MATCH_0}" length)
    own_texts_cut(rest ${length})
    own_texts_skip_blanks(rest)
  endwhile()
  # Anything but the end of the argument after the literals (a macro, a
  # prefixed literal) makes a text that the compiler sees and this does not.
  string(SUBSTRING "${rest}" 0 1 start)
  if(literals GREATER 0 AND (start STREQUAL "," OR start STREQUAL ")"))
    set(${text_variable} "${text}" PARENT_SCOPE)
  endif()
  set(${rest_variable} "${rest}" PARENT_SCOPE)
endfunction()

# ============================== A source ===================================

function(own_texts_said_in source keys_variable)
  file(READ ${source} rest)
  set(keys)
  while(TRUE)
    string(REGEX MATCH "${own_texts_piece}" piece "${rest}")
    if(piece STREQUAL "")
      break()
    endif()
    # The leftmost match is the first place where its text stands.
    string(FIND "${rest}" "${piece}" at)
    string(LENGTH "${piece}" length)
    math(EXPR at "${at} + ${length}")
    own_texts_cut(rest ${at})

    if(piece STREQUAL "//")
      own_texts_skip_line_comment(rest)
    elseif(piece STREQUAL "/*")
      own_texts_skip_block_comment(rest)
    elseif(piece MATCHES "^([A-Za-z0-9_]*)([\"'])$")
      own_texts_skip_literal(rest "${CMAKE_MATCH_2}" "${CMAKE_MATCH_1}")
    elseif(piece STREQUAL "say")
      unset(text)
      own_texts_read_call(rest text)
      if(DEFINED text)
        string(HEX "${text}" key)
        list(APPEND keys ${key})
        set(own_text_${key} "${text}" PARENT_SCOPE)
      endif()
    endif()
    # Any other piece (a longer name, a #define and its name) is passed by.
  endwhile()
  set(${keys_variable} ${keys} PARENT_SCOPE)
endfunction()
