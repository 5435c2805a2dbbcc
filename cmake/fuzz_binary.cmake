# fuzz_binary: the libFuzzer target of the binary drop files (PCBOARD.SYS with PCBOARD.DAT,
# the user file and the caller log; USERS.SYS), under AddressSanitizer and UBSan, and the
# program that writes its starting inputs. Built only with -DHW_FUZZ=ON and clang; never part
# of the test run. See tests/fuzz/README-pcboard.md.
option(HW_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(HW_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "HW_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # The whole kit is instrumented so that the fuzzer sees its coverage; any UB stops the run.
  # Another fuzz area may have added the same options already.
  set(hw_fuzz_flags -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer -g)
  get_directory_property(hw_opts COMPILE_OPTIONS)
  if(NOT "-fsanitize=fuzzer-no-link,address,undefined" IN_LIST hw_opts)
    add_compile_options(${hw_fuzz_flags})
    add_link_options(-fsanitize=address,undefined)
  endif()

  add_executable(fuzz_pcboard tests/fuzz/pcboard_fuzz.cpp tests/support/manual_clock.cpp
                              tests/support/scripted_line.cpp)
  target_link_libraries(fuzz_pcboard PRIVATE hingework)
  target_include_directories(fuzz_pcboard PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_options(fuzz_pcboard PRIVATE -fsanitize=fuzzer)

  add_executable(fuzz_pcboard_seeds tests/fuzz/pcboard_fuzz_seeds.cpp
                                    tests/support/pcboard_fixture.cpp tests/support/temp_dir.cpp)
  target_include_directories(fuzz_pcboard_seeds PRIVATE ${CMAKE_SOURCE_DIR})
endif()
