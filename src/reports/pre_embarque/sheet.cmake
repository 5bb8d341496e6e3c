# The R213 report as a spreadsheet: its sheet, written from one run's data.
if(TARGET kavro::pre_embarque_report AND TARGET kavro::xlsx)
  kavro_library(pre_embarque_sheet
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/pre_embarque_sheet.cpp
      ${CMAKE_CURRENT_LIST_DIR}/pre_embarque_sheet.h
    PUBLIC_LIBS kavro::pre_embarque_report kavro::data Qt6::Core
    PRIVATE_LIBS kavro::xlsx)
endif()
