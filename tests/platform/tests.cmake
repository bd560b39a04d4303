# The session services: the single-instance guard and the channel to the
# running copy (no display, also in the sanitizer build).

velmora_test(test_session
  SOURCES platform/session_test.cpp
  LIBS velmora_session velmora_test_support
  LABELS core)
