# The content-sniffing reader (TWICImage): TIFF through libtiff, and PNG,
# BMP, ICO, JPEG and GIF content. libtiff, libjpeg and giflib also make the
# fixtures and give the independent reference.
find_package(TIFF REQUIRED)
find_package(JPEG REQUIRED)
find_package(GIF REQUIRED)
velmora_test(test_content
  SOURCES content/tiff_test.cpp content/tiff_blocks_test.cpp content/content_test.cpp content/jpeg_scans_test.cpp
  LIBS velmora_content velmora_test_support TIFF::TIFF JPEG::JPEG GIF::GIF
  LABELS core)
