# The icon doctor: --lint's findings on small made-up pictures, its
# measurements, the --preview sheet's layout, and the progress line (shown
# on a terminal only). Runs velmora-cli as a user does; shares the packager
# tests' helpers for that.
velmora_test(test_doctor
  SOURCES icons/doctor/lint_test.cpp icons/doctor/preview_test.cpp icons/doctor/progress_test.cpp icons/packager/packager_support.cpp
  LIBS velmora_doctor velmora_test_support
  LABELS core)
target_compile_definitions(test_doctor PRIVATE VELMORA_PILLOW_PYTHON="${VELMORA_PILLOW_PYTHON}")
add_dependencies(test_doctor velmora-cli)
