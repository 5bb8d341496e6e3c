# kavro-r213: the module's command-line tool. The demo-data generator is its own
# library so that tests can build a demo database in-process.
kavro_library(demo_db
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/demo_db/demo_db.cpp
    ${CMAKE_CURRENT_LIST_DIR}/demo_db/demo_db_postgres.cpp
    ${CMAKE_CURRENT_LIST_DIR}/demo_db/demo_schema.qrc
  PUBLIC_LIBS Qt6::Core
  PRIVATE_LIBS SQLite::SQLite3 kavro::data PostgreSQL::PostgreSQL)

# Subcommands are the sources of cli/ (see cli/commands.h).
file(GLOB _cli_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/cli/*.cpp)
add_executable(kavro-r213 ${_cli_sources})
target_compile_options(kavro-r213 PRIVATE ${KAVRO_WARNINGS})
target_link_libraries(kavro-r213 PRIVATE kavro::demo_db Qt6::Core Qt6::Gui)
foreach(_lib kavro::pre_embarque_report kavro::pre_embarque_data kavro::session kavro::data)
  if(TARGET ${_lib})
    target_link_libraries(kavro-r213 PRIVATE ${_lib})
  endif()
endforeach()
