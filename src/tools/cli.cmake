# kavro-r213: the module's command-line tool. The demo-data generator is its own
# library so that tests can build a demo database in-process.
kavro_library(demo_db
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/demo_db/demo_db.cpp
    ${CMAKE_CURRENT_LIST_DIR}/demo_db/demo_db_postgres.cpp
    ${CMAKE_CURRENT_LIST_DIR}/demo_db/demo_schema.qrc
  PUBLIC_LIBS Qt6::Core
  PRIVATE_LIBS SQLite::SQLite3 kavro::data PostgreSQL::PostgreSQL)

# The tool's session and what `query` prints, shared with the tests that
# compare the engines.
set(_cli_query_sources
  ${CMAKE_CURRENT_LIST_DIR}/cli/json.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cli/query_json.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cli/session.cpp)
kavro_library(cli_query
  SOURCES ${_cli_query_sources}
  PUBLIC_LIBS Qt6::Core kavro::data
  PRIVATE_LIBS kavro::session)

# Subcommands are the other sources of cli/ (see cli/commands.h).
file(GLOB _cli_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/cli/*.cpp)
list(REMOVE_ITEM _cli_sources ${_cli_query_sources})
add_executable(kavro-r213 ${_cli_sources})
target_compile_options(kavro-r213 PRIVATE ${KAVRO_WARNINGS})
target_link_libraries(kavro-r213 PRIVATE kavro::cli_query kavro::demo_db Qt6::Core Qt6::Gui)
target_compile_definitions(kavro-r213 PRIVATE KAVRO_R213_VERSION="${PROJECT_VERSION}")
target_link_options(kavro-r213 PRIVATE "LINKER:-z,now")   # as Debian builds its programs
install(TARGETS kavro-r213 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(_lib kavro::pre_embarque_sheet kavro::pre_embarque_report kavro::pre_embarque_data kavro::session kavro::data)
  if(TARGET ${_lib})
    target_link_libraries(kavro-r213 PRIVATE ${_lib})
  endif()
endforeach()
