# The form table and the window session (no display, also in the sanitizer
# build), and where the table puts the controls, for the windows' end-to-end
# runs.

velmora_test(test_form
  SOURCES form/form_test.cpp
  LIBS velmora_form
  LABELS core)

velmora_test(test_window_session
  SOURCES form/window_session_test.cpp
  LIBS velmora_form velmora_test_support
  LABELS core)

if(VELMORA_GUI)
  # Where the form table puts the window's controls, for the end-to-end run.
  add_executable(form_place form/form_place.cpp)
  target_link_libraries(form_place PRIVATE velmora_form velmora_options)
endif()
