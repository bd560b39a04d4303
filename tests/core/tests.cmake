velmora_test(test_core
  SOURCES core/sampling_test.cpp core/errors_test.cpp
  LIBS velmora_test_support
  LABELS core)
