# cmake -DSOURCE=FILE -DOUTPUT=FILE [-DGROFF=groff] [-DUTF8_BOM=ON] [-DVERSION=V] -P windows_text.cmake
# Writes OUTPUT with CR LF line ends: SOURCE as it is, or with GROFF the
# manual page SOURCE as plain UTF-8 text, its tables laid out (-t), without
# hyphenation (-rHY=0), so that every word can be searched for, and without
# overstriking. With UTF8_BOM the text begins with the UTF-8 byte order
# mark, without which Notepad-like editors take UTF-8 for the system's code
# page and show the Japanese as mojibake. With VERSION, each @VERSION@ in
# the text becomes the version.
cmake_minimum_required(VERSION 3.25)
if(GROFF)
  execute_process(COMMAND ${GROFF} -t -Kutf8 -Tutf8 -man -rHY=0 -P-cbou ${SOURCE}
    OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${GROFF} could not render ${SOURCE}")
  endif()
else()
  file(READ ${SOURCE} text)
endif()
if(DEFINED VERSION)
  string(REPLACE "@VERSION@" "${VERSION}" text "${text}")
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
if(UTF8_BOM)
  string(ASCII 239 187 191 byte_order_mark)
  string(PREPEND text "${byte_order_mark}")
endif()
file(WRITE ${OUTPUT} "${text}")
