# The R213 report dialog and the body of the host's export that opens it. Linked whole
# into libkavro_r213.so (KAVRO_R213_PARTS), where its initialiser registers the opener.
if(TARGET kavro::pre_embarque_report AND TARGET kavro::forms)
  kavro_library(pre_embarque_dialog
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/date_edit.cpp
      ${CMAKE_CURRENT_LIST_DIR}/date_edit.h
      ${CMAKE_CURRENT_LIST_DIR}/db_lookup_combo_box.cpp
      ${CMAKE_CURRENT_LIST_DIR}/db_lookup_combo_box.h
      ${CMAKE_CURRENT_LIST_DIR}/ex_rcontrole_pre_embarque_v2.cpp
      ${CMAKE_CURRENT_LIST_DIR}/ex_rcontrole_pre_embarque_v2.h
      ${CMAKE_CURRENT_LIST_DIR}/tf_rcontrole_pre_embarque_v2.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tf_rcontrole_pre_embarque_v2.h
    PUBLIC_LIBS kavro::pre_embarque_sheet kavro::pre_embarque_report kavro::pre_embarque_data kavro::forms kavro::controls
                kavro::session kavro::ui kavro::report_ui kavro::data Qt6::Widgets
    # The opener's registry; src/host is configured after this folder.
    PRIVATE_LIBS kavro_host_core)
  set_property(GLOBAL APPEND PROPERTY KAVRO_R213_PARTS kavro_pre_embarque_dialog)
endif()
