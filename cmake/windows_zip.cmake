# What the zip for Windows holds, all in one folder: ray2mml.exe, the
# README for Windows (packaging/windows/README.txt), the license and the
# manual as text, and the example songs. The texts get CR LF line ends,
# which every Windows editor shows as lines, and the two in UTF-8 with
# Japanese in them a byte order mark, by which an editor knows them for
# UTF-8; the songs stay as they are, since the tool reads either. The
# manual is the manual page rendered by groff as UTF-8 text; without groff
# the zip holds no manual, and the configure says so.
install(TARGETS ray2mml RUNTIME DESTINATION .)
install(FILES ${ray2mml_examples} DESTINATION examples)

function(ray2mml_install_windows_text source name)
  set(output ${CMAKE_BINARY_DIR}/zip/${name})
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DOUTPUT=${output} ${ARGN}
      -P ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
    VERBATIM)
  string(MAKE_C_IDENTIFIER ${name} target)
  add_custom_target(ray2mml_zip_${target} ALL DEPENDS ${output})
  install(FILES ${output} DESTINATION .)
endfunction()
ray2mml_install_windows_text(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt README.txt
  -DUTF8_BOM=ON -DVERSION=${PROJECT_VERSION})
ray2mml_install_windows_text(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt)
find_program(RAY2MML_GROFF groff)
if(RAY2MML_GROFF)
  ray2mml_install_windows_text(${PROJECT_SOURCE_DIR}/man/ray2mml.1 MANUAL.txt
    -DGROFF=${RAY2MML_GROFF} -DUTF8_BOM=ON)
else()
  message(NOTICE "groff not found (apt-get install groff-base): the zip will hold no MANUAL.txt")
endif()
