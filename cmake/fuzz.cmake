# fuzz: libFuzzer targets for the text drop-file readers and writers and for the door
# configuration file of start-up, under AddressSanitizer and UBSan. Built only with
# -DHW_FUZZ=ON and clang (see tests/fuzz/README.md); never part of the test run. Included
# first, so that every target of the build, the benchmarks too, is instrumented alike.
option(HW_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(HW_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "HW_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # Everything is instrumented, so the fuzzer sees the coverage of the kit itself; any UB
  # stops the run at once.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
  set(HW_STATIC_LHALL OFF)  # the sanitizers' run-time libraries are shared ones

  set(HW_FUZZ_SUPPORT
    tests/fuzz/fuzz_door.cpp
    tests/support/manual_clock.cpp
    tests/support/scripted_line.cpp
    tests/support/temp_dir.cpp
  )
  function(hw_fuzz_target name source)
    add_executable(${name} ${source} ${HW_FUZZ_SUPPORT})
    target_link_libraries(${name} PRIVATE hingework)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_compile_definitions(${name} PRIVATE HW_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ${ARGN})
  endfunction()

  # One target takes the format from its first byte; one per format keeps a run on it.
  hw_fuzz_target(fuzz_dropfile tests/fuzz/dropfile_fuzz.cpp)
  set(index 0)
  foreach(format door_sys callinfo_bbs dorinfo_def sfdoors_dat userinfo_dat gtuser_bbs tribbs_sys)
    hw_fuzz_target(fuzz_${format} tests/fuzz/dropfile_fuzz.cpp HW_FUZZ_FORMAT=${index})
    math(EXPR index "${index} + 1")
  endforeach()
  hw_fuzz_target(fuzz_config tests/fuzz/config_fuzz.cpp)
endif()
