# The Windows build's tests (run under Wine): the core programs whose
# sources need nothing beyond the cross compiler, and the Windows services.
# Left out here: the tests that read pictures back with libpng, Pillow or
# ImageMagick, the content and metafile kinds until their Windows readers
# exist, and the Linux session channel.

velmora_test(test_core
  SOURCES core/sampling_test.cpp core/errors_test.cpp
  LIBS velmora_test_support
  LABELS core)

velmora_test(test_png
  SOURCES png/reader_test.cpp png/draw_test.cpp png/filters_test.cpp png/pixels_test.cpp
  LIBS velmora_test_support
  LABELS core)

velmora_test(test_form
  SOURCES form/form_test.cpp
  LIBS velmora_form
  LABELS core)

velmora_test(test_win32
  SOURCES win32/platform_test.cpp
  LIBS velmora_packager velmora_session velmora_test_support user32
  LABELS core)

# The picture kinds the system reads and draws (the imaging component, GDI's
# metafile player and key-colour stretch).
add_subdirectory(win32/kinds)
