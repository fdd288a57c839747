# The detail-box texts and the configuration dialog.
kyp_add_test(test_detail_boxes test_detail_boxes.cpp
    ${CMAKE_SOURCE_DIR}/app/DetailBoxes.cpp
    LIBS kyp_vpn Qt6::Core)
target_include_directories(test_detail_boxes PRIVATE ${CMAKE_SOURCE_DIR}/app)

kyp_add_test(test_fen_configure test_fen_configure.cpp LIBS kyp_app)
