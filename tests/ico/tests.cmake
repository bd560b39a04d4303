velmora_test(test_ico
  SOURCES ico/icon_test.cpp
  LIBS velmora_test_support
  LABELS core)
