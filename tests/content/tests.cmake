# The content-sniffing reader (TWICImage): TIFF through libtiff, and PNG,
# BMP, ICO, JPEG and GIF content. libtiff, libjpeg and giflib also make the
# fixtures and give the independent reference.
find_package(TIFF REQUIRED)
find_package(JPEG REQUIRED)
find_package(GIF REQUIRED)
velmora_test(test_wic
  SOURCES wic/tiff_test.cpp wic/tiff_blocks_test.cpp wic/content_test.cpp wic/jpeg_scans_test.cpp
  LIBS velmora_wic velmora_test_support TIFF::TIFF JPEG::JPEG GIF::GIF
  LABELS core)
