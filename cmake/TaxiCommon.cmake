# Shared compile settings and helpers for every target of the game.

# Results must not change with the build: no fused multiply-add contraction.
add_compile_options(-ffp-contract=off)
add_compile_options(-Wall -Wextra -Wno-unused-parameter)
if(TAXI_WERROR)
  add_compile_options(-Werror)
endif()
if(TAXI_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

find_package(PkgConfig REQUIRED)

# taxi_module(NAME name SOURCES ... [DEPS ...] [PKG ...])
# A static library whose headers are included as "engine/<m>/X.h" or "game/<m>/X.h".
function(taxi_module)
  cmake_parse_arguments(M "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_library(${M_NAME} STATIC ${M_SOURCES})
  target_include_directories(${M_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  if(M_DEPS)
    target_link_libraries(${M_NAME} PUBLIC ${M_DEPS})
  endif()
endfunction()

# taxi_test(NAME name SOURCES ... DEPS ...)
# A GoogleTest executable; every test case becomes a CTest test with a time-out.
include(GoogleTest)
find_package(GTest REQUIRED)
# Time-outs stretch under the emulator of a cross build, which runs the tests many times slower.
if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
  set(TAXI_TIMEOUT_SCALE 10)
else()
  set(TAXI_TIMEOUT_SCALE 1)
endif()
# NO_LEAK_CHECK: for binaries that open a GL context (Mesa keeps memory until exit).
# LABELS: ctest labels of every test in the binary ("soak": left out of the landing run).
function(taxi_test)
  cmake_parse_arguments(T "NO_LEAK_CHECK" "NAME;TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  math(EXPR T_TIMEOUT "${T_TIMEOUT} * ${TAXI_TIMEOUT_SCALE}")
  set(_support ${PROJECT_SOURCE_DIR}/tests/support/TestEnvironment.cpp)
  if(T_NO_LEAK_CHECK)
    list(APPEND _support ${PROJECT_SOURCE_DIR}/tests/support/NoLeakCheck.cpp)
  endif()
  add_executable(${T_NAME} ${T_SOURCES} ${_support})
  target_link_libraries(${T_NAME} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  set(_props TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    list(APPEND _props LABELS ${T_LABELS})
  endif()
  gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES ${_props})
endfunction()

# Add each listed subfolder that has a CMakeLists.txt of its own.
macro(taxi_add_existing_subdirs)
  foreach(_d ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_d}/CMakeLists.txt)
      add_subdirectory(${_d})
    endif()
  endforeach()
endmacro()

# taxi_glob_module(NAME n [DEPS public...] [PRIVATE_DEPS ...])
# A module made of every .cpp in the current folder (an interface library while it has none).
function(taxi_glob_module)
  cmake_parse_arguments(M "" "NAME" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp)
  if(_src)
    add_library(${M_NAME} STATIC ${_src})
    target_include_directories(${M_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
    if(M_DEPS)
      target_link_libraries(${M_NAME} PUBLIC ${M_DEPS})
    endif()
    if(M_PRIVATE_DEPS)
      target_link_libraries(${M_NAME} PRIVATE ${M_PRIVATE_DEPS})
    endif()
  else()
    add_library(${M_NAME} INTERFACE)
    target_include_directories(${M_NAME} INTERFACE ${PROJECT_SOURCE_DIR})
    if(M_DEPS)
      target_link_libraries(${M_NAME} INTERFACE ${M_DEPS})
    endif()
  endif()
endfunction()

# taxi_glob_test(NAME n DEPS ...): one test executable of every .cpp in the current folder.
function(taxi_glob_test)
  cmake_parse_arguments(T "NO_LEAK_CHECK" "NAME;TIMEOUT" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(_src)
    if(NOT T_TIMEOUT)
      set(T_TIMEOUT 300)
    endif()
    if(T_NO_LEAK_CHECK)
      taxi_test(NAME ${T_NAME} SOURCES ${_src} DEPS ${T_DEPS} TIMEOUT ${T_TIMEOUT} NO_LEAK_CHECK)
    else()
      taxi_test(NAME ${T_NAME} SOURCES ${_src} DEPS ${T_DEPS} TIMEOUT ${T_TIMEOUT})
    endif()
  endif()
endfunction()

# taxi_program_launcher(TARGET OUT_VAR): the command a test runs to start one of our programs: the
# program itself, or in a cross build a small script that starts it in the emulator (so scripts and
# test helpers that run a program by its path work on both).
function(taxi_program_launcher target out)
  if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
    set(_launcher ${CMAKE_BINARY_DIR}/launchers/${target})
    get_property(_made GLOBAL PROPERTY TAXI_LAUNCHERS)
    if(NOT target IN_LIST _made)
      set_property(GLOBAL APPEND PROPERTY TAXI_LAUNCHERS ${target})
      file(GENERATE OUTPUT ${_launcher}
        CONTENT "#!/bin/sh\nexec ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${target}> \"$@\"\n"
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
    set(${out} ${_launcher} PARENT_SCOPE)
  else()
    set(${out} $<TARGET_FILE:${target}> PARENT_SCOPE)
  endif()
endfunction()
