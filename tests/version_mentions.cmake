# The version is set once, by project() in CMakeLists.txt; the program and
# the package take it from there. The man pages stay plain files that
# `man -l man/pellux.1` reads in the source tree, so this checks that they,
# and the package name in the README, say the same version.
#
# usage: cmake -DSOURCE_DIR=... -DVERSION=MAJOR.MINOR.PATCH -P version_mentions.cmake
string(REGEX MATCH "^([0-9]+)\\.([0-9]+)" short "${VERSION}")
set(failures "")

foreach(page IN ITEMS pellux pellux-lsp)
  string(TOUPPER "${page}" title)
  file(STRINGS "${SOURCE_DIR}/man/${page}.1" header REGEX "^\\.TH " LIMIT_COUNT 1)
  if(NOT header MATCHES "^\\.TH ${title} 1 [0-9-]+ \"pellux ([^\"]*)\" ")
    string(APPEND failures "man/${page}.1: no .TH line with \"pellux VERSION\": ${header}\n")
  elseif(NOT CMAKE_MATCH_1 STREQUAL short)
    string(APPEND failures "man/${page}.1: the .TH line says pellux ${CMAKE_MATCH_1}, the project ${short}\n")
  endif()
endforeach()

file(READ "${SOURCE_DIR}/README.md" readme)
string(REGEX MATCHALL "pellux_[0-9][0-9.]*_" packages "${readme}")
foreach(package IN LISTS packages)
  if(NOT package STREQUAL "pellux_${VERSION}_")
    string(APPEND failures "README.md: names the package ${package}..., the project is ${VERSION}\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "man page and README name version ${VERSION}")
