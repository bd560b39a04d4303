velmora_test(test_png
  SOURCES png/reader_test.cpp png/draw_test.cpp png/writer_test.cpp png/pngsuite_test.cpp png/filters_test.cpp
          png/pixels_test.cpp
  LIBS velmora_test_support
  LABELS core)
