# The report's data unit: its six statements (SQL resources) and the key-set protocol.
kavro_library(pre_embarque_data
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/pre_embarque_data.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pre_embarque_sql.qrc
  PUBLIC_LIBS kavro::data Qt6::Core)
