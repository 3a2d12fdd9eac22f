# qv_module(NAME [HOST_ONLY] [DEPS targets...]): one static library made of every .cpp under the calling
# folder. All modules are linked whole into libqvlink.so; tests link the modules they need directly. A
# HOST_ONLY module (the desktop front end) stays out of the library: only host programs link it, and its
# DEPS then name no link, since a host reaches those modules through libqvlink.so and a test program
# links them itself.
function(qv_module name)
  cmake_parse_arguments(M "HOST_ONLY" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
  if(M_HOST_ONLY)
    foreach(dep IN LISTS M_DEPS)
      if(NOT dep MATCHES "^qv_")
        target_link_libraries(${name} PUBLIC ${dep})
      endif()
    endforeach()
    return()
  endif()
  target_link_libraries(${name} PUBLIC ${M_DEPS})
  set_property(GLOBAL APPEND PROPERTY QV_MODULES ${name})
endfunction()

# qv_test(NAME [DEPS targets...]): one GoogleTest program made of every .cpp under the calling folder,
# each test case registered with CTest.
function(qv_test name)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${T_DEPS} qv_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  # A sanitized build runs several times slower: its tests get three times the presets' 300 seconds (the
  # programs that run many host processes, such as the stress tests, need it there).
  set(timeout "")
  if(QV_SANITIZE)
    set(timeout TIMEOUT 900)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QV_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data" ${timeout})
endfunction()

# qv_loaded_module(NAME FROM MODULE SOURCES files... LIBS targets...): a shared object the library loads on
# first use (platform/system/module_loader.h), so that the outside libraries it LIBS are loaded only then.
# Its SOURCES, files of the calling folder, leave that folder's MODULE; it is made beside libqvlink.so,
# which depends on it, and installed with it.
function(qv_loaded_module name)
  cmake_parse_arguments(L "" "FROM" "SOURCES;LIBS" ${ARGN})
  list(TRANSFORM L_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  get_target_property(module_sources ${L_FROM} SOURCES)
  list(REMOVE_ITEM module_sources ${L_SOURCES})
  set_property(TARGET ${L_FROM} PROPERTY SOURCES ${module_sources})
  add_library(${name} SHARED ${L_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${L_LIBS})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/src)
  set_property(GLOBAL APPEND PROPERTY QV_LOADED_MODULES ${name})
endfunction()
