# The optional modules: velmora-cli maps no SVG or WebP library until a
# master needs one, and a module that cannot be opened fails the job with a
# message naming what is missing and its package.

# Stand-ins for the modules with a library that is never found: the library
# is written to a folder of its own and the modules carry no run path to it.
add_library(velmora_absent_library SHARED modules/absent_library.c)
set_target_properties(velmora_absent_library PROPERTIES
  OUTPUT_NAME velmora-absent LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/absent-library)
foreach(name svg webp)
  add_library(velmora_broken_${name}_module MODULE modules/broken_module.c)
  target_link_libraries(velmora_broken_${name}_module PRIVATE velmora_absent_library)
  set_target_properties(velmora_broken_${name}_module PROPERTIES
    PREFIX "" OUTPUT_NAME velmora-${name} SKIP_BUILD_RPATH ON
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/broken-modules)
endforeach()

velmora_test(test_modules
  SOURCES modules/modules_test.cpp icons/packager/packager_support.cpp
  LIBS velmora_packager velmora_test_support
  LABELS core)
target_compile_definitions(test_modules PRIVATE VELMORA_PILLOW_PYTHON="${VELMORA_PILLOW_PYTHON}"
  VELMORA_BROKEN_MODULES="${CMAKE_CURRENT_BINARY_DIR}/broken-modules")
add_dependencies(test_modules velmora-cli velmora_broken_svg_module velmora_broken_webp_module)
