# cmake -DSOURCE=FILE -DOUTPUT=FILE [-DGROFF=groff] -P windows_text.cmake
# Writes OUTPUT with CR LF line ends: SOURCE as it is, or with GROFF the
# manual page SOURCE as plain UTF-8 text, its tables laid out (-t), without
# hyphenation (-rHY=0), so that every word can be searched for, and without
# overstriking.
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
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
