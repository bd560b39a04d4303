# Work done for speed must not change a byte: generation gives the same files
# on one thread and two, the streamed encoder and the in-place reader match
# independent references, and loading from the file matches loading bytes.
# Label "threads": also run under ThreadSanitizer.
velmora_test(test_equivalence
  SOURCES equivalence/generation_test.cpp equivalence/reader_engines_test.cpp
          equivalence/png_file_test.cpp equivalence/fixtures.cpp
  LIBS velmora_icons velmora_test_support
  LABELS core-threads)
add_dependencies(test_equivalence velmora-cli)
