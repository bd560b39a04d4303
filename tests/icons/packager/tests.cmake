# The icon packager: filters, pictures with alpha, PNG with alpha, .ico and
# .icns, the Android and iOS sets, and velmora-cli's packaging options. The
# containers are read back by independent readers: Debian's Pillow (found
# below) and ImageMagick.

# The interpreter that has Pillow: the first python3 on the search path may be
# a private one without Debian's packages, so each candidate is asked.
find_program(VELMORA_PYTHON3_ON_PATH python3)
set(VELMORA_PILLOW_PYTHON "")
foreach(candidate ${VELMORA_PYTHON3_ON_PATH} /usr/bin/python3)
  if(candidate AND NOT VELMORA_PILLOW_PYTHON)
    execute_process(COMMAND ${candidate} -c "import PIL" RESULT_VARIABLE pillow_missing OUTPUT_QUIET ERROR_QUIET)
    if(pillow_missing EQUAL 0)
      set(VELMORA_PILLOW_PYTHON ${candidate})
    endif()
  endif()
endforeach()
if(NOT VELMORA_PILLOW_PYTHON)
  message(WARNING "No python3 with Pillow (Debian: python3-pil); the packager's readback tests will fail")
  set(VELMORA_PILLOW_PYTHON python3)
endif()

# A test program of the packager: its sources with the shared support, the
# interpreter with Pillow the read-backs run, and velmora-cli, which the
# whole-run tests start.
function(velmora_packager_test name label)
  velmora_test(${name}
    SOURCES icons/packager/packager_support.cpp ${ARGN}
    LIBS velmora_packager velmora_test_support
    LABELS ${label})
  target_compile_definitions(${name} PRIVATE VELMORA_PILLOW_PYTHON="${VELMORA_PILLOW_PYTHON}")
  add_dependencies(${name} velmora-cli)
endfunction()

velmora_packager_test(test_packager core
  icons/packager/resample_test.cpp icons/packager/picture_pixels_test.cpp
  icons/packager/png_rgba_writer_test.cpp icons/packager/containers_test.cpp icons/packager/platform_sets_test.cpp
  icons/packager/cli_packager_test.cpp
  icons/packager/apple_icon_test.cpp
  icons/packager/web_and_msix_sets_test.cpp icons/packager/icon_shapes_test.cpp icons/packager/masters_test.cpp
  icons/packager/favicon_svg_test.cpp
  icons/packager/android_icons_test.cpp
  icons/packager/macos_test.cpp)

# The packager's threads: the file pipeline, the renderer's shared caches and
# whole runs at different thread counts; also run under ThreadSanitizer.
velmora_packager_test(test_packager_threads core-threads icons/packager/threads_test.cpp)

# --optimize: the forms, the pixels and the summary; its filter trials and
# deflate parts run on threads, so also under ThreadSanitizer.
velmora_packager_test(test_png_optimizer core-threads icons/packager/png_optimizer_test.cpp)

# The optimizer's deflate against zopfli's own, bit for bit.
if(VELMORA_OPTIMIZE)
  velmora_test(test_zopfli_part
    SOURCES icons/packager/zopfli_part_test.cpp
    LIBS velmora_packager ZLIB::ZLIB ${VELMORA_ZOPFLI}
    LABELS core)
  target_include_directories(test_zopfli_part PRIVATE ${VELMORA_ZOPFLI_INCLUDE})
endif()

# The splash screens of Android, iOS and the web, read by their consumers:
# xmllint, the Android resource compiler (aapt, with the framework resources
# of android-framework-res), Pillow and Python's JSON and HTML parsers.
velmora_packager_test(test_packager_splash core icons/packager/splash_test.cpp)

# The web set in headless Chromium from a local server: every linked file
# loads, and favicon.svg follows the colour scheme. Skipped without chromium;
# it needs the SVG module.
if(VELMORA_MODULES)
  add_test(NAME web_set_in_chromium
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/icons/packager/web_in_chromium.sh $<TARGET_FILE:velmora-cli>)
  set_tests_properties(web_set_in_chromium PROPERTIES LABELS core SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
