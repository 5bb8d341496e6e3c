# Stand-in hosts of libkavro_r213.so.

# kavro-c-host: plain C, dlopen/dlsym/dlclose, driven from its command line (tests).
add_executable(kavro_c_host ${CMAKE_CURRENT_LIST_DIR}/hosts/c_host.c)
set_target_properties(kavro_c_host PROPERTIES OUTPUT_NAME kavro-c-host C_STANDARD 11 C_STANDARD_REQUIRED ON)
target_include_directories(kavro_c_host PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_compile_options(kavro_c_host PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wformat=2)
target_link_libraries(kavro_c_host PRIVATE ${CMAKE_DL_LIBS})
add_dependencies(kavro_c_host kavro_r213)

# kavro-host: Qt, QLibrary, a main window driving the four exports. The window and the
# library wrapper are a small library so tests drive the same window.
add_library(kavro_host_app STATIC
  ${CMAKE_CURRENT_LIST_DIR}/hosts/host_window.h ${CMAKE_CURRENT_LIST_DIR}/hosts/host_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hosts/host_params.h ${CMAKE_CURRENT_LIST_DIR}/hosts/host_params.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hosts/r213_library.h ${CMAKE_CURRENT_LIST_DIR}/hosts/r213_library.cpp)
add_library(kavro::host_app ALIAS kavro_host_app)
target_include_directories(kavro_host_app PUBLIC ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_LIST_DIR}/hosts)
target_compile_options(kavro_host_app PRIVATE ${KAVRO_WARNINGS})
target_compile_definitions(kavro_host_app PRIVATE KAVRO_R213_BUILT_LIBRARY="$<TARGET_FILE:kavro_r213>"
    KAVRO_R213_INSTALLED_LIBRARY="${CMAKE_INSTALL_PREFIX}/${KAVRO_MODULE_DIR}/libkavro_r213.so")
target_link_libraries(kavro_host_app PUBLIC Qt6::Widgets)

add_executable(kavro_host ${CMAKE_CURRENT_LIST_DIR}/hosts/kavro_host_main.cpp)
set_target_properties(kavro_host PROPERTIES OUTPUT_NAME kavro-host)
target_compile_options(kavro_host PRIVATE ${KAVRO_WARNINGS})
target_link_libraries(kavro_host PRIVATE kavro::host_app)
add_dependencies(kavro_host kavro_r213)
