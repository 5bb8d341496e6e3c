# The R213 report: its design (a resource) and the band handlers that run while
# it prints, over the report-data unit's queries.
if(TARGET kavro::report AND TARGET kavro::data)
  kavro_library(pre_embarque_report
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/query_pipeline.cpp
      ${CMAKE_CURRENT_LIST_DIR}/pre_embarque_report.cpp
      ${CMAKE_CURRENT_LIST_DIR}/design/r213.qrc
    PUBLIC_LIBS kavro::report kavro::data Qt6::Core)
endif()
