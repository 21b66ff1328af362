# cmake -P cmake/release.cmake: makes the release in dist/, from any
# folder: the Debian package, the zip for Windows, the page as a zip of a
# static site, the source tarball and SHA256SUMS for the four. Every
# artifact is built afresh by its workflow preset (deb, windows-zip,
# page). VERSION is the one in project(); the release stops before
# building anything when the changelog, a manual page or the page's
# package.json names another.
cmake_minimum_required(VERSION 3.25)
get_filename_component(root ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(dist ${root}/dist)
set(staging ${root}/build-release)

# run_in(FOLDER COMMAND...): runs the command in that folder of the tree
# and stops the release when it fails.
function(run_in folder)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${root}/${folder} RESULT_VARIABLE failed)
  if(failed)
    list(JOIN ARGN " " shown)
    message(FATAL_ERROR "release: `${shown}` failed (${failed})")
  endif()
endfunction()

# ---- One version -----------------------------------------------------------
# Each place that names the version, with the pattern whose first group
# holds it there.
file(STRINGS ${root}/CMakeLists.txt line REGEX "^project\\(ray2mml VERSION " LIMIT_COUNT 1)
if(NOT line MATCHES "VERSION ([^ )]+)")
  message(FATAL_ERROR "release: CMakeLists.txt's project() names no version")
endif()
set(version ${CMAKE_MATCH_1})

set(mismatches)
function(expect_version file pattern)
  file(STRINGS ${root}/${file} line REGEX "${pattern}" LIMIT_COUNT 1)
  if(line MATCHES "${pattern}" AND CMAKE_MATCH_1 STREQUAL version)
    return()
  endif()
  if(line MATCHES "${pattern}")
    set(found "${CMAKE_MATCH_1}")
  else()
    set(found "no version")
  endif()
  set(mismatches "${mismatches}\n  ${file}: ${found}" PARENT_SCOPE)
endfunction()
expect_version(packaging/deb/changelog "^ray2mml \\(([^)]+)\\)")
# Every manual page that the package installs names the release.
file(GLOB pages RELATIVE ${root} ${root}/man/*.1)
foreach(page ${pages})
  expect_version(${page} "^\\.TH .*\"ray2mml ([^\"]+)\"")
endforeach()
file(READ ${root}/web/package.json package)
string(JSON page_version ERROR_VARIABLE no_page_version GET "${package}" version)
if(NOT page_version STREQUAL version)
  set(mismatches "${mismatches}\n  web/package.json: ${page_version}")
endif()
if(mismatches)
  message(FATAL_ERROR "release: CMakeLists.txt's project() says ${version}, but${mismatches}")
endif()
message(STATUS "release: ray2mml ${version}")

# ---- The artifacts ---------------------------------------------------------
# A release that stops half-way leaves no dist/ of an older one behind.
file(REMOVE_RECURSE ${dist} ${staging})
run_in(web npm ci --no-audit --no-fund)
foreach(preset deb windows-zip page)
  message(STATUS "release: workflow ${preset}")
  run_in(. ${CMAKE_COMMAND} --workflow --preset ${preset} --fresh)
endforeach()

file(MAKE_DIRECTORY ${dist} ${staging})

file(GLOB debs ${root}/build-deb/ray2mml_${version}_*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "release: build-deb holds ${count} packages of ${version}, not one")
endif()
get_filename_component(deb ${debs} NAME)
file(COPY ${debs} DESTINATION ${dist})
# The package that is published is the one checked.
run_in(. lintian --fail-on error --display-info ${dist}/${deb})

set(zip ray2mml-${version}-windows-x86_64.zip)
file(COPY ${root}/build-windows/${zip} DESTINATION ${dist})

# The page's folder under a name of its own, so that it unpacks as one
# folder.
set(page ray2mml-${version}-page)
file(COPY ${root}/build-web/page/ DESTINATION ${staging}/${page})
run_in(build-release ${CMAKE_COMMAND} -E tar cf ${dist}/${page}.zip --format=zip -- ${page})

set(tarball ray2mml-${version}.tar.gz)
run_in(. git archive --format=tar.gz --prefix=ray2mml-${version}/ --output=${dist}/${tarball} HEAD)

set(sums)
foreach(name ${deb} ${zip} ${page}.zip ${tarball})
  file(SHA256 ${dist}/${name} sum)
  string(APPEND sums "${sum}  ${name}\n")
endforeach()
file(WRITE ${dist}/SHA256SUMS "${sums}")
message(STATUS "release: dist/ holds ${deb}, ${zip}, ${page}.zip, ${tarball} and SHA256SUMS")
