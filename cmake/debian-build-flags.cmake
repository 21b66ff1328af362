# The Debian package's build: the host's compiler with Debian's own
# optimisation and hardening flags, all of them, as dpkg-buildflags gives
# them to a package build. A toolchain file, so that the deb preset needs
# no flags from its caller's environment.
set(ENV{DEB_BUILD_MAINT_OPTIONS} hardening=+all)
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(COMMAND dpkg-buildflags --get ${kind}
    OUTPUT_VARIABLE ray2mml_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE ray2mml_buildflags_failed)
  if(ray2mml_buildflags_failed)
    message(FATAL_ERROR "The package's flags come from dpkg-buildflags (apt-get install dpkg-dev)")
  endif()
endforeach()
set(CMAKE_CXX_FLAGS_INIT "${ray2mml_CPPFLAGS} ${ray2mml_CXXFLAGS}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${ray2mml_LDFLAGS}")
