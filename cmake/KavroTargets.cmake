# Shared helpers: one library per source folder, one test binary per unit.

set(KAVRO_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wformat=2)

# kavro_library(<name> [SHARED] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# Defines target kavro_<name> with alias kavro::<name>; the folder is the include root.
function(kavro_library name)
  cmake_parse_arguments(K "SHARED" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  if(K_SHARED)
    add_library(kavro_${name} SHARED ${K_SOURCES})
  else()
    add_library(kavro_${name} STATIC ${K_SOURCES})
  endif()
  add_library(kavro::${name} ALIAS kavro_${name})
  target_include_directories(kavro_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(kavro_${name} PRIVATE ${KAVRO_WARNINGS})
  target_link_libraries(kavro_${name} PUBLIC ${K_PUBLIC_LIBS} PRIVATE ${K_PRIVATE_LIBS})
endfunction()

# kavro_test(<name> SOURCES ... LIBS ... [ENV ...])
# One Qt Test / GoogleTest binary registered with ctest; widgets run offscreen. A test
# that runs external programs or reads PDFs links kavro::test_support (tests/support).
function(kavro_test name)
  cmake_parse_arguments(K "" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(test_${name} ${K_SOURCES})
  target_compile_options(test_${name} PRIVATE ${KAVRO_WARNINGS})
  target_link_libraries(test_${name} PRIVATE ${K_LIBS} Qt6::Test)
  target_compile_definitions(test_${name} PRIVATE
      KAVRO_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KAVRO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_test(NAME ${name} COMMAND test_${name})
  set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;${K_ENV}"
      TIMEOUT 600)
endfunction()
