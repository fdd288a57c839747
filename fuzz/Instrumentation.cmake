# Included by the top-level CMakeLists.txt when KYPVPN_FUZZ is ON, before any
# target is made: every target, the libraries above all, gets libFuzzer's
# coverage hooks and the address and undefined-behaviour sanitizers, so the
# fuzzers in fuzz/ are guided by the code they test. Needs clang.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KYPVPN_FUZZ needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                    -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
add_link_options(-fsanitize=address,undefined)
