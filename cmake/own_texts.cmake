# The converter's own texts in Shift_JIS, made on the build host.
#
# The catalogue of every text the tool says (src/platform/text/catalogue.txt)
# is converted from UTF-8 to Shift_JIS (code page 932) by the iconv program
# of the host's C library, in one step, into own_texts.h in the build
# folder. The program holds both forms and converts nothing when it runs, so
# every build (the native one, the Windows cross build, a web build) gives a
# pipe the same bytes, and none of them needs iconv on its target.
#
# Gives the interface library ray2mml_own_texts: linking it puts the header
# on the include path and makes it before anything that includes it. Gives
# too RAY2MML_OWN_TEXTS_CATALOGUE, the catalogue's path, for a step that
# needs every character the tool can say.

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

set(RAY2MML_OWN_TEXTS_CATALOGUE ${PROJECT_SOURCE_DIR}/src/platform/text/catalogue.txt)
set(own_texts_folder ${CMAKE_BINARY_DIR}/generated)
set(own_texts_header ${own_texts_folder}/own_texts.h)
set(own_texts_script ${CMAKE_CURRENT_LIST_DIR}/own_texts_table.cmake)
add_custom_command(OUTPUT ${own_texts_header}
  COMMAND ${CMAKE_COMMAND} -DICONV=${RAY2MML_ICONV} -DCATALOGUE=${RAY2MML_OWN_TEXTS_CATALOGUE}
    -DHEADER=${own_texts_header} -P ${own_texts_script}
  DEPENDS ${RAY2MML_OWN_TEXTS_CATALOGUE} ${own_texts_script}
  COMMENT "Converting the catalogue of the own texts to Shift_JIS"
  VERBATIM)
add_custom_target(ray2mml_own_texts_table DEPENDS ${own_texts_header})

add_library(ray2mml_own_texts INTERFACE)
target_include_directories(ray2mml_own_texts INTERFACE ${own_texts_folder})
add_dependencies(ray2mml_own_texts ray2mml_own_texts_table)
