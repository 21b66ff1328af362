# The converter's own texts in Shift_JIS, made on the build host.
#
# Every text the sources say (the text that a say() call begins with, read
# past comments and other literals) is converted from UTF-8 to Shift_JIS
# (code page 932) by the iconv program of the host's C library, into
# own_texts.h in the build folder. The program holds both forms and
# converts nothing when it runs, so every build (the native one, the
# Windows cross build, a web build) gives a pipe the same bytes, and none
# of them needs iconv on its target.
#
# Gives the interface library ray2mml_own_texts: linking it puts the header
# on the include path and makes it before anything that includes it. Gives
# too RAY2MML_OWN_TEXTS_LIST, own_texts.txt beside the header: every own
# text, one a line in UTF-8, for a step that needs the characters the tool
# can say; such a step depends on the file and on ray2mml_own_texts_table.

find_program(RAY2MML_ICONV iconv
  DOC "The build host's iconv program, which converts the own texts to Shift_JIS")
if(NOT RAY2MML_ICONV)
  message(FATAL_ERROR
    "ray2mml: the build needs the iconv program of the host's C library, to "
    "convert the tool's own texts to Shift_JIS (on Debian it comes with "
    "libc-bin). Install it or name it with -DRAY2MML_ICONV=/path/to/iconv.")
endif()

# A converter that cannot do CP932 (the C library's gconv modules missing)
# must stop the configuration, not give a build that says UTF-8 on a pipe.
set(own_texts_probe ${CMAKE_BINARY_DIR}/own_texts_probe.txt)
file(WRITE ${own_texts_probe} "あ")
execute_process(COMMAND ${RAY2MML_ICONV} -f UTF-8 -t CP932
  INPUT_FILE ${own_texts_probe}
  OUTPUT_VARIABLE own_texts_probe_output
  ERROR_VARIABLE own_texts_probe_error
  RESULT_VARIABLE own_texts_probe_status)
file(REMOVE ${own_texts_probe})
if(own_texts_probe_status EQUAL 0)
  string(HEX "${own_texts_probe_output}" own_texts_probe_output)
endif()
if(NOT own_texts_probe_status EQUAL 0 OR NOT own_texts_probe_output STREQUAL "82a0")
  string(STRIP "${own_texts_probe_error}" own_texts_probe_error)
  message(FATAL_ERROR
    "ray2mml: ${RAY2MML_ICONV} cannot convert UTF-8 to CP932. ${own_texts_probe_error}\n"
    "The tool's own texts are converted to Shift_JIS at build time; the "
    "host's C library needs its CP932 converter (gconv modules) for that.")
endif()

file(GLOB_RECURSE own_texts_sources CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/*.cc ${PROJECT_SOURCE_DIR}/src/*.h)
set(own_texts_folder ${CMAKE_BINARY_DIR}/generated)
set(own_texts_header ${own_texts_folder}/own_texts.h)
set(RAY2MML_OWN_TEXTS_LIST ${own_texts_folder}/own_texts.txt)
set(own_texts_stamp ${own_texts_folder}/own_texts.stamp)
set(own_texts_script ${CMAKE_CURRENT_LIST_DIR}/own_texts_table.cmake)
# The header and the list are rewritten only when a text changed, so that
# editing a source does not recompile everything that says something; the
# stamp tells the build when the sources were last looked at.
add_custom_command(OUTPUT ${own_texts_stamp}
  BYPRODUCTS ${own_texts_header} ${RAY2MML_OWN_TEXTS_LIST}
  COMMAND ${CMAKE_COMMAND} -DICONV=${RAY2MML_ICONV} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/src
    -DHEADER=${own_texts_header} -P ${own_texts_script}
  COMMAND ${CMAKE_COMMAND} -E touch ${own_texts_stamp}
  DEPENDS ${own_texts_sources} ${own_texts_script}
    ${CMAKE_CURRENT_LIST_DIR}/own_texts_scan.cmake
  COMMENT "Converting the own texts to Shift_JIS"
  VERBATIM)
add_custom_target(ray2mml_own_texts_table DEPENDS ${own_texts_stamp})

add_library(ray2mml_own_texts INTERFACE)
target_include_directories(ray2mml_own_texts INTERFACE ${own_texts_folder})
add_dependencies(ray2mml_own_texts ray2mml_own_texts_table)
