# The page's toolchain: emscripten's own toolchain file, wherever the
# installed emscripten keeps it (em-config tells its root), so that a
# preset can name it. `cmake --preset web` then configures as
# `emcmake cmake --preset web` does.
find_program(RAY2MML_EM_CONFIG em-config)
if(NOT RAY2MML_EM_CONFIG)
  message(FATAL_ERROR "The page needs emscripten (apt-get install emscripten)")
endif()
execute_process(COMMAND ${RAY2MML_EM_CONFIG} EMSCRIPTEN_ROOT
  OUTPUT_VARIABLE ray2mml_emscripten_root OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE ray2mml_em_config_failed)
set(ray2mml_emscripten_toolchain
  ${ray2mml_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)
if(ray2mml_em_config_failed OR NOT EXISTS ${ray2mml_emscripten_toolchain})
  message(FATAL_ERROR "em-config names no emscripten with its CMake toolchain file "
    "(${ray2mml_emscripten_toolchain})")
endif()
include(${ray2mml_emscripten_toolchain})
