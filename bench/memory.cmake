# Memory over a long run: 10 000 status refreshes of a 500-peer document,
# and the program's resident memory after start-up beside an empty window's.
# Build in RelWithDebInfo or Release; run by hand: bench_memory --help.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
    set(kyp_status_500 ${CMAKE_CURRENT_BINARY_DIR}/status_500_peers.json)
    add_custom_command(OUTPUT ${kyp_status_500}
        COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/fixtures/gen_status_500_peers.py ${kyp_status_500}
        DEPENDS ${CMAKE_SOURCE_DIR}/tests/fixtures/gen_status_500_peers.py
        COMMENT "Writing a 500-peer status document")
    add_custom_target(bench_memory_document DEPENDS ${kyp_status_500})

    add_executable(bench_memory ${CMAKE_CURRENT_LIST_DIR}/memory.cpp)
    target_link_libraries(bench_memory PRIVATE kyp_app kyp_test_support)
    target_compile_definitions(bench_memory PRIVATE
        KYP_STATUS_500="${kyp_status_500}"
        KYP_PROGRAM_PATH="$<TARGET_FILE:KYPVPN>")
    add_dependencies(bench_memory bench_memory_document KYPVPN fake_client)
else()
    message(STATUS "bench_memory not built: no Python 3 to write its status document")
endif()
