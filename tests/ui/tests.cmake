# The Qt window: the window tests (QtTest, offscreen), its command lines, and
# one end-to-end run of the real program under Xvfb.

if(VELMORA_GUI)
  find_package(Qt6 REQUIRED COMPONENTS Test Widgets)

  add_executable(test_window ui/window_test.cpp)
  set_target_properties(test_window PROPERTIES AUTOMOC ON)
  target_include_directories(test_window PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(test_window PRIVATE
    Qt6::Test velmora_app velmora_ui velmora_form velmora_links velmora_session velmora_icons velmora_test_support
    velmora_options)
  add_test(NAME window COMMAND test_window)
  set_tests_properties(window PROPERTIES
    LABELS window
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    TIMEOUT 300)

  # Starts Xvfb itself; exit status 77 (skipped) only when Xvfb, xdotool or
  # ImageMagick's import are not installed.
  # --help, --version and usage errors of the three programs, and the window
  # where there is no display.
  add_test(NAME window_command_line
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/ui/command_line.sh
            $<TARGET_FILE:velmora> $<TARGET_FILE:velmora-send> $<TARGET_FILE:velmora-cli>
            ${PROJECT_VERSION} ${CMAKE_CURRENT_SOURCE_DIR}/data/window/basn6a08.png)
  set_tests_properties(window_command_line PROPERTIES LABELS window TIMEOUT 120)

  add_test(NAME window_end_to_end
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/ui/end_to_end.sh
            $<TARGET_FILE:velmora> $<TARGET_FILE:velmora-send> $<TARGET_FILE:velmora-cli>
            $<TARGET_FILE:form_place>
            ${CMAKE_CURRENT_SOURCE_DIR}/data/window/basn6a08.png
            ${PROJECT_BINARY_DIR}/test-artifacts)
  set_tests_properties(window_end_to_end PROPERTIES
    LABELS window
    SKIP_RETURN_CODE 77
    TIMEOUT 120)
endif()
