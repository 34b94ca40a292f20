# Fuzzing build: libFuzzer comes with clang. Everything is compiled with
# coverage for the fuzzer and checked by AddressSanitizer and
# UndefinedBehaviorSanitizer (any finding stops the run); only the fuzz
# executables link libFuzzer's main (tests/fuzz).
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "OSTREL_FUZZ needs clang and libFuzzer: configure with CXX=clang++-16 (scripts/fuzz.sh does)")
endif()
add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
