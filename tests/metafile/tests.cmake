velmora_test(test_metafile
  SOURCES metafile/metafile_test.cpp metafile/render_test.cpp
  LIBS velmora_test_support
  LABELS core)
