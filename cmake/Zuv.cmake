# One static library per folder, named zuv_<folder path with _>; its tests in <folder>/tests/.
#
#   zuv_library(DEPS <targets...>)       in <folder>/CMakeLists.txt
#   zuv_tests(DEPS <targets...>)         adds tests/*.cpp as one GoogleTest executable
#
# Sources are globbed so that adding a file needs no CMake edit.

function(zuv_target_name out dir)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
  string(REPLACE "/" "_" rel ${rel})
  set(${out} zuv_${rel} PARENT_SCOPE)
endfunction()

function(zuv_library)
  cmake_parse_arguments(Z "" "" "DEPS;SOURCES" ${ARGN})
  zuv_target_name(name ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  file(GLOB hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(srcs OR Z_SOURCES)
    add_library(${name} STATIC ${srcs} ${hdrs} ${Z_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${Z_DEPS})
  else()
    add_library(${name} INTERFACE ${hdrs})
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${Z_DEPS})
  endif()
  set(ZUV_TARGET ${name} PARENT_SCOPE)
endfunction()

function(zuv_tests)
  cmake_parse_arguments(Z "" "" "DEPS" ${ARGN})
  zuv_target_name(name ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name}_tests ${srcs})
  set_target_properties(${name}_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Tests read the shipped language files, also when only their own target is built.
  add_dependencies(${name}_tests zuv_data_languages)
  target_link_libraries(${name}_tests PRIVATE ${name} ${Z_DEPS} GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name}_tests PRIVATE
    ZUV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ZUV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  set(ZUV_TEST_TARGET ${name}_tests PARENT_SCOPE)
endfunction()

# Adds every direct subfolder that has a CMakeLists.txt, so a new subsystem folder needs no edit here.
function(zuv_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
