velmora_test(test_icon
  SOURCES icon/icon_test.cpp
  LIBS velmora_test_support
  LABELS core)
