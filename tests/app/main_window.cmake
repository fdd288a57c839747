# The application object, the main window and the pieces they are made of.
set(main_window_tests
    test_main_window_refresh
    test_main_window_layout
    test_main_window_worker
    test_main_window_launch
    test_pictures
    test_plain_text
)
foreach(name ${main_window_tests})
    kyp_add_test(${name} ${name}.cpp main_window_support.h LIBS kyp_app)
endforeach()

# Runs with App as its application object (start-up order, shut-down).
kyp_add_test(test_app_startup test_app_startup.cpp main_window_support.h LIBS kyp_app)
