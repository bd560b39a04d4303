# The window area: session services, the form table and the window session
# (no display, also in the sanitizer build), the window tests (QtTest, offscreen) and one
# end-to-end run of the real program under Xvfb.

velmora_test(test_session
  SOURCES window/session_test.cpp
  LIBS velmora_session velmora_test_support
  LABELS core)

velmora_test(test_form
  SOURCES window/form_test.cpp
  LIBS velmora_form
  LABELS core)

velmora_test(test_window_session
  SOURCES window/window_session_test.cpp
  LIBS velmora_form velmora_test_support
  LABELS core)

if(VELMORA_GUI)
  find_package(Qt6 REQUIRED COMPONENTS Test Widgets)

  add_executable(test_window window/window_test.cpp)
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

  # Where the form table puts the window's controls, for the end-to-end run.
  add_executable(form_place window/form_place.cpp)
  target_link_libraries(form_place PRIVATE velmora_form velmora_options)

  # Starts Xvfb itself; exit status 77 (skipped) only when Xvfb, xdotool or
  # ImageMagick's import are not installed.
  # --help, --version and usage errors of the three programs, and the window
  # where there is no display.
  add_test(NAME window_command_line
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window/command_line.sh
            $<TARGET_FILE:velmora> $<TARGET_FILE:velmora-send> $<TARGET_FILE:velmora-cli>
            ${PROJECT_VERSION} ${CMAKE_CURRENT_SOURCE_DIR}/data/window/basn6a08.png)
  set_tests_properties(window_command_line PROPERTIES LABELS window TIMEOUT 120)

  add_test(NAME window_end_to_end
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window/end_to_end.sh
            $<TARGET_FILE:velmora> $<TARGET_FILE:velmora-send> $<TARGET_FILE:velmora-cli>
            $<TARGET_FILE:form_place>
            ${CMAKE_CURRENT_SOURCE_DIR}/data/window/basn6a08.png
            ${PROJECT_BINARY_DIR}/test-artifacts)
  set_tests_properties(window_end_to_end PROPERTIES
    LABELS window
    SKIP_RETURN_CODE 77
    TIMEOUT 120)
endif()
