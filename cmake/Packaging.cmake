# The Debian package: `cpack -G DEB` in the build directory writes
# pellux_VERSION_ARCH.deb with /usr/bin/pellux, its man page and the
# copyright file and changelog that Debian's policy asks for, so that
# lintian finds nothing to report.

# The man page and the changelog go compressed, as `gzip -9n` makes them
# (no name or time inside, so two builds give the same bytes).
find_program(PELLUX_GZIP gzip REQUIRED)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${PROJECT_BINARY_DIR}/package/changelog @ONLY)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/package/pellux.1.gz ${PROJECT_BINARY_DIR}/package/changelog.gz
  COMMAND ${PELLUX_GZIP} -9nc ${PROJECT_SOURCE_DIR}/man/pellux.1 > ${PROJECT_BINARY_DIR}/package/pellux.1.gz
  COMMAND ${PELLUX_GZIP} -9nc ${PROJECT_BINARY_DIR}/package/changelog > ${PROJECT_BINARY_DIR}/package/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/man/pellux.1 ${PROJECT_BINARY_DIR}/package/changelog
  VERBATIM)
add_custom_target(pellux_package_files ALL DEPENDS ${PROJECT_BINARY_DIR}/package/pellux.1.gz
  ${PROJECT_BINARY_DIR}/package/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/package/pellux.1.gz DESTINATION share/man/man1)
# The language server's page, where the server is built.
if(TARGET pellux-lsp)
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/package/pellux-lsp.1.gz
    COMMAND ${PELLUX_GZIP} -9nc ${PROJECT_SOURCE_DIR}/man/pellux-lsp.1 > ${PROJECT_BINARY_DIR}/package/pellux-lsp.1.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/man/pellux-lsp.1
    VERBATIM)
  add_custom_target(pellux_lsp_manual ALL DEPENDS ${PROJECT_BINARY_DIR}/package/pellux-lsp.1.gz)
  install(FILES ${PROJECT_BINARY_DIR}/package/pellux-lsp.1.gz DESTINATION share/man/man1)
endif()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/package/changelog.gz
  DESTINATION share/doc/pellux)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pellux)
# The version of project() in CMakeLists.txt, the one place it is set.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "pellux developers")
set(CPACK_PACKAGE_CONTACT "pellux developers <maintainers@users.noreply.c-seed-70d48865.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-pass cross-assembler for the Intel 8080 and 8085")
set(CPACK_PACKAGE_DESCRIPTION
  "pellux assembles one 8080/8085 source file into a paged listing, Intel HEX
object records and, on request, a cross-reference file, keeping the columns,
messages and arithmetic of a classic MS-DOS assembler. It draws a full-screen
console on a terminal and writes plain text in pipelines and build systems.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# The shared-library dependencies come from dpkg-shlibdeps (dpkg-dev) when it
# is there; without it the package names the libraries a g++ build links.
find_program(PELLUX_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(PELLUX_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
endif()

include(CPack)
