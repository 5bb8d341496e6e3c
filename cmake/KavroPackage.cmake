# What gets installed, and the Debian package made from it (cpack -G DEB in build/).
#
#   /usr/lib/<multiarch>/kavro/modules/libkavro_r213.so   the module the hosts load
#   /usr/bin/kavro-r213                                   the command-line tool
#   /usr/share/kavro-r213/*.sql                           the database's tables, the server's routines
#   /usr/share/doc/kavro-r213/                            README.md, copyright, changelog.gz
#   /usr/share/man/man1/kavro-r213.1.gz                   made from kavro-r213 --help
#
# The install rules of the two programs are beside their targets (src/host,
# src/tools/cli.cmake); KAVRO_MODULE_DIR is set in the top CMakeLists.txt.

set(KAVRO_PACKAGE_NAME kavro-r213)
set(KAVRO_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${KAVRO_PACKAGE_NAME})
set(KAVRO_PACKAGE_MAINTAINER "KAVRO R213 developers <r213@kavro.com.br>"
    CACHE STRING "Maintainer field of the Debian package")

file(GLOB _kavro_sql CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/schema/*.sql)
install(FILES ${_kavro_sql} DESTINATION ${CMAKE_INSTALL_DATADIR}/${KAVRO_PACKAGE_NAME})
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${KAVRO_DOC_DIR})

# The changelog's newest entry names the version being packaged.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog _kavro_changelog_top LIMIT_COUNT 1)
if(NOT _kavro_changelog_top MATCHES "^${KAVRO_PACKAGE_NAME} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with '${_kavro_changelog_top}', "
                      "not an entry for version ${PROJECT_VERSION}: add one")
endif()

# Debian wants both compressed with gzip -9n (no name, no time stamp: reproducible).
find_program(KAVRO_GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/changelog ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog
  COMMAND ${KAVRO_GZIP} -9nf ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the package's changelog"
  VERBATIM)
set(_kavro_package_files ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${KAVRO_DOC_DIR})

# The manual page is kavro-r213's own --help, through help2man: built whenever
# help2man is there (scripts/setup.sh installs it); scripts/package.sh asks for it
# with -DKAVRO_MAN_PAGE=ON, and then a missing help2man stops the configure.
# Sanitizer and fuzz builds do not package and skip it.
find_program(KAVRO_HELP2MAN help2man)
if(KAVRO_HELP2MAN AND NOT KAVRO_SANITIZE AND NOT KAVRO_FUZZ)
  set(_kavro_man_default ON)
else()
  set(_kavro_man_default OFF)
endif()
option(KAVRO_MAN_PAGE "Build kavro-r213's manual page with help2man" ${_kavro_man_default})
if(KAVRO_MAN_PAGE)
  if(NOT KAVRO_HELP2MAN)
    message(FATAL_ERROR "help2man is not installed (Debian package help2man; bash scripts/setup.sh "
                        "installs it), or configure with -DKAVRO_MAN_PAGE=OFF")
  endif()
  set(_man ${CMAKE_CURRENT_BINARY_DIR}/packaging/kavro-r213.1)
  add_custom_command(
    OUTPUT ${_man}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
    COMMAND ${KAVRO_HELP2MAN} --no-info --section=1 --locale=C.UTF-8
            "--name=command-line tool of the KAVRO R213 pre-shipment control report"
            --output=${_man} $<TARGET_FILE:kavro-r213>
    COMMAND ${KAVRO_GZIP} -9nf ${_man}
    DEPENDS kavro-r213
    COMMENT "Writing kavro-r213's manual page from its --help"
    VERBATIM)
  list(APPEND _kavro_package_files ${_man}.gz)
  install(FILES ${_man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
add_custom_target(kavro_package_files ALL DEPENDS ${_kavro_package_files})

# cpack -G DEB → kavro-r213_<version>_<arch>.deb
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${KAVRO_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "KAVRO")
set(CPACK_PACKAGE_CONTACT ${KAVRO_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pre-shipment control report module for the KAVRO suite")
set(CPACK_PACKAGE_DESCRIPTION
    "R213 - Relatório Controle Pré Embarque: for one company, invoicing date,
export destination and order, the pre-shipment control of the fresh beef
shipped, one page group per product with its carton and weight totals and
the slaughter, deboning and shipping records behind it.

The module, libkavro_r213.so, is loaded by the suite's desktop host from
/usr/lib/<multiarch>/kavro/modules. It works on a SQLite file or on a
PostgreSQL server. The command-line tool kavro-r213 builds a demo database,
prints the report's data as JSON and exports the report as PDF, archival
PDF/A-1b or spreadsheet (.xlsx).")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KAVRO_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the libraries' own dependencies do not show: Qt loads its SQLite driver,
# and the module Qt's Portuguese texts, at run time; the report names Arial,
# which fontconfig maps to Liberation Sans. (The server is reached through libpq
# itself, which the libraries' dependencies name.)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, qt6-translations-l10n, fonts-liberation2, fontconfig")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
