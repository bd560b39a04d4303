/* The interface between the programs and their optional modules: shared
 * objects that carry code with a heavy stack of libraries (SVG through
 * librsvg and cairo, WebP through libwebp, metafile text through FreeType
 * and fontconfig). A program opens a module the first time a picture needs
 * it, so that every other job starts without mapping those libraries.
 *
 * The interface is plain C: a module exports one function that returns a
 * table of function pointers, and no C++ type or exception crosses it
 * (except the fonts module's engine, below). A
 * module reports a failure as text in the caller's buffer; the caller turns
 * it into its own failure. */
#ifndef VELMORA_MODULES_MODULE_ABI_H
#define VELMORA_MODULES_MODULE_ABI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Raised whenever a table below changes; a module of another version is
 * refused by its caller. */
#define VELMORA_MODULE_ABI_VERSION 1

/* Room for one failure text, terminating zero included; longer texts are cut. */
#define VELMORA_MODULE_ERROR_SIZE 512

/* Pixels as velmora's pictures hold them: rows of RGBA bytes, top row first,
 * colours not premultiplied. */

/* velmora-svg.so */
typedef struct VelmoraSvgDocument VelmoraSvgDocument;
typedef struct VelmoraSvgModule {
  int abiVersion;
  /* Parses a document without a base address (it cannot pull in other
   * files). Null on failure, with the reason in error. */
  VelmoraSvgDocument* (*open)(const uint8_t* data, size_t size, char* error);
  /* Draws the document over a k x k square of transparent pixels (k * k * 4
   * bytes at rgba): a drawing with a size of its own stretched over the
   * square, each axis on its own, one without laid out in it. Not safe to
   * call for two documents at once. 0 on success; else nonzero, with the
   * reason in error. */
  int (*render)(VelmoraSvgDocument* document, int k, uint8_t* rgba, char* error);
  void (*close)(VelmoraSvgDocument* document);
} VelmoraSvgModule;
#define VELMORA_SVG_MODULE_ENTRY "velmora_svg_module"
typedef const VelmoraSvgModule* (*VelmoraSvgModuleEntry)(void);

/* velmora-webp.so */
typedef struct VelmoraWebpModule {
  int abiVersion;
  /* The picture's size (of the canvas, for an animation), without decoding.
   * 0 on success; else nonzero, with the reason in error. */
  int (*size)(const uint8_t* data, size_t size, int* width, int* height, char* error);
  /* Decodes the picture (an animation's first frame, composed on its
   * canvas) into width * height * 4 bytes at rgba, the size above. 0 on
   * success; else nonzero, with the reason in error. */
  int (*decode)(const uint8_t* data, size_t size, int width, int height, uint8_t* rgba, char* error);
} VelmoraWebpModule;
#define VELMORA_WEBP_MODULE_ENTRY "velmora_webp_module"
typedef const VelmoraWebpModule* (*VelmoraWebpModuleEntry)(void);

/* velmora-fonts.so: the metafile renderer's text engine. Its engine is a
 * velmora::raster::FontEngine (graphics/metafile/raster/text.h), a C++
 * interface, so this module is only ever opened by the programs it was
 * built with. */
typedef struct VelmoraFontsModule {
  int abiVersion;
  /* The engine, started on the first call (fontconfig reads its
   * configuration and scans the fonts); null when it cannot start. */
  void* (*engine)(void);
} VelmoraFontsModule;
#define VELMORA_FONTS_MODULE_ENTRY "velmora_fonts_module"

#ifdef __cplusplus
}
#endif

#endif
