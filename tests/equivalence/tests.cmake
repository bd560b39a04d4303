# Speed work that must not change a byte: threaded and single-threaded runs,
# the streamed encoder and the in-place reader against independent references.
velmora_test(test_speed
  SOURCES speed/speed_test.cpp speed/reader_engines_test.cpp speed/png_file_test.cpp speed/speed_fixtures.cpp
  LIBS velmora_icons velmora_test_support
  LABELS core)
add_dependencies(test_speed velmora-cli)
