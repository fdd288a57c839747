# Status parsing: reading and publishing a status document against
# QJsonDocument::fromJson alone on the same text. Build in Release to measure.
add_executable(bench_status_parse ${CMAKE_CURRENT_LIST_DIR}/status_parse.cpp)
target_link_libraries(bench_status_parse PRIVATE kyp_vpn)
