# quorb_folder_library(name PUBLIC ... PRIVATE ...): the library of the current folder, made of
# every .cpp file in it (not in subfolders). The include root is the repository, so headers are
# named by their folder: #include "geom/matrix.h". PUBLIC names the libraries whose headers the
# folder's own headers include; PRIVATE those that only its sources use. A folder without a
# source is a mistake here: a library of headers alone says so with an INTERFACE library.
function(quorb_folder_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quorb_folder_library(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    message(FATAL_ERROR "quorb_folder_library(${name}): no .cpp file in ${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} Threads::Threads PRIVATE ${ARG_PRIVATE})
endfunction()

# quorb_test(name SOURCES ... DEPENDS ...): one GoogleTest program, registered with CTest.
function(quorb_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_PREFIX "${name}."
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# quorb_folder_tests(DEPENDS ...): one test program per *_test.cpp in the current folder,
# named after the folder and the file (tests/geom/matrix_test.cpp -> geom_matrix_test).
function(quorb_folder_tests)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" prefix ${folder})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_fixture.cpp)
  foreach(test ${tests})
    get_filename_component(stem ${test} NAME_WE)
    quorb_test(${prefix}_${stem} SOURCES ${test} ${support} DEPENDS ${ARG_DEPENDS})
  endforeach()
endfunction()
