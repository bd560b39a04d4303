/* A stand-in for velmora-svg.so and velmora-webp.so whose own library
 * cannot be loaded: opening it fails as opening the real module fails on a
 * system without librsvg or libwebp. */
int velmora_absent_library_value(void);
int velmora_broken_module_value(void) { return velmora_absent_library_value(); }
