velmora_test(test_bitmap
  SOURCES bmp/bitmap_test.cpp
  LIBS velmora_test_support
  LABELS core)
