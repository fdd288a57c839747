# The detail-box texts and the configuration dialog, built from their own
# sources so they do not wait on the rest of the program.
kyp_add_test(test_detail_boxes test_detail_boxes.cpp
    ${CMAKE_SOURCE_DIR}/app/DetailBoxes.cpp
    LIBS kyp_vpn Qt6::Core)
target_include_directories(test_detail_boxes PRIVATE ${CMAKE_SOURCE_DIR}/app)

kyp_add_test(test_fen_configure test_fen_configure.cpp
    ${CMAKE_SOURCE_DIR}/app/FEN_Configure.cpp
    ${CMAKE_SOURCE_DIR}/app/MessageBox.cpp
    LIBS kyp_vpn Qt6::Widgets)
target_include_directories(test_fen_configure PRIVATE ${CMAKE_SOURCE_DIR}/app)
