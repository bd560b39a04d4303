# Hardening: corruption sweeps, resource limits, regression files, write
# faults. No display needed; they also run in the sanitizer build.
velmora_test(test_hardening
  SOURCES hardening/hardening_support.cpp hardening/builders.cpp hardening/sweep_test.cpp
          hardening/limits_test.cpp hardening/regressions_test.cpp
          hardening/write_faults_test.cpp
  LIBS velmora_icons velmora_test_support
  LABELS core)
