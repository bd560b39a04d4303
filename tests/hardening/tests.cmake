# Hardening: corruption sweeps, resource limits, regression files, the
# instance guard. No display needed; they also run in the sanitizer build.
velmora_test(test_hardening
  SOURCES hardening/hardening_support.cpp hardening/builders.cpp hardening/sweep_test.cpp
          hardening/limits_test.cpp hardening/regressions_test.cpp hardening/guard_test.cpp
  LIBS velmora_icons velmora_session velmora_test_support
  LABELS core)

# Write faults on one thread and two: also run under ThreadSanitizer
# (label "threads").
velmora_test(test_write_faults
  SOURCES hardening/write_faults_test.cpp
  LIBS velmora_icons velmora_test_support
  LABELS core-threads)

# The copy-data channel as the window serves it: needs Qt's event loop (no
# display), so it is built with the window.
if(VELMORA_GUI)
  velmora_test(test_hardening_channel
    SOURCES hardening/hardening_support.cpp hardening/channel_test.cpp
    LIBS velmora_ui velmora_test_support
    LABELS core-threads)
endif()
