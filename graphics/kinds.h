// The registry of picture kinds: one row per kind, read by the load rules
// (extension and factory), by velmora-cli's masters (content test), by the
// hardening tests (failure, regressions folder), by the whole-path fuzz
// target (the row's place is its selector byte) and by scripts/fuzz.sh
// (name and sample extensions, through the kind_list tool in fuzz/). A new
// kind is a row here and its own folder. SVG drawings, which masters take
// but which are no picture kind, have their one entry here too.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "graphics/core/graphic.h"

namespace velmora {

// The kinds, in the order of their rows.
enum class PictureKind { Png, Bitmap, Icon, Metafile, Wic, WebP };

// What a kind reports for a file it cannot read. Every kind may also report
// a picture above the size limits (EPictureTooLarge).
struct KindFailure {
  // The text of the EInvalidGraphic (that class exactly) the reader throws
  // for content it rejects; empty for a reader with a failure class of its
  // own per fault (the PNG reader's EPNGError classes).
  std::string_view invalidText;
  // Whether invalidText is only how the text starts (a reason follows).
  bool invalidTextStartsOnly = false;
  // Whether a file shorter than the kind's header fails with EReadError.
  bool readErrorWhenShort = false;
};

struct PictureKindInfo {
  PictureKind kind;
  // Short name: the kind's fuzz target (fuzz/fuzz_<name>) and its folder of
  // regression files (tests/data/regressions/<name>).
  std::string_view name;
  // The file name extensions the load rules give this kind, lower case.
  std::span<const std::string_view> extensions;
  // Extensions the kind's files carry though the load rules choose it by
  // none of them (velmora-cli's masters find it by content alone): where
  // scripts/fuzz.sh also looks for samples of the kind.
  std::span<const std::string_view> contentOnlyExtensions;
  // Whether content starts as this kind's files do; null when content is
  // never taken for this kind. The rows' tests are tried in row order and
  // the first that passes decides (KindOfContent): the content kind's test
  // also passes the PNG, bitmap and icon content it reads, which the rows
  // before it take.
  bool (*contentTest)(std::span<const std::uint8_t> content);
  // A new, empty picture of the kind; null for a kind left out of this
  // build (it then has no extensions either).
  std::unique_ptr<TGraphic> (*create)();
  // A reading straight from the file that avoids holding the whole file,
  // tried before the whole-file reading; null when the kind has none, and it
  // returns null to fall back.
  std::unique_ptr<TGraphic> (*tryLoadFile)(const std::string& fileName);
  // Whether the picture is decoded into pixels and so bound by the pixel
  // limit (a metafile's size is only the frame it is drawn into).
  bool decodesPixels;
  KindFailure failure;
};

// Every kind, in the order of PictureKind. Rows are only ever appended: a
// row's place is the byte that selects it in the whole-path fuzz target's
// inputs.
std::span<const PictureKindInfo> PictureKinds();

const PictureKindInfo& KindInfo(PictureKind kind);

// The kind of a name (PictureKindInfo::name), or null.
const PictureKindInfo* KindNamed(std::string_view name);

// The kind the content is, whatever the file's name: the first row whose
// content test passes, or null.
const PictureKindInfo* KindOfContent(std::span<const std::uint8_t> content);

// SVG drawings: masters of velmora-cli that are no picture kind (no
// TGraphic; icons/packager's SvgSource renders them at each icon size), so
// they have no row above and the window never reads them.
struct DrawingKindInfo {
  // Names that make a master a drawing whatever its content, lower case (the
  // renderer then says what is wrong with it).
  std::span<const std::string_view> extensions;
  bool (*contentTest)(std::span<const std::uint8_t> content);
};
const DrawingKindInfo& SvgDrawingKind();

}  // namespace velmora
