// velmora-fonts.so: the text engine of the metafile renderer, fonts found
// through fontconfig and glyphs rendered by FreeType. The renderer opens it
// the first time a picture draws text (graphics/metafile/raster/text.cpp).
// Unlike the decoder modules it is reached through a C++ interface,
// FontEngine, which it shares with the program it is built with.
#include "graphics/metafile/raster/text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "modules/module_abi.h"

namespace velmora::raster {

namespace {

// The language fontconfig should prefer for a logical font's character set,
// so that a Chinese, Japanese or Korean font is chosen for such text even
// when the named face is not installed.
const char* LanguageOf(int charset) {
  switch (charset) {
    case 128: return "ja";     // Shift-JIS
    case 129: return "ko";     // Hangul
    case 130: return "ko";     // Johab
    case 134: return "zh-cn";  // GB2312
    case 136: return "zh-tw";  // Big5
    case 161: return "el";
    case 162: return "tr";
    case 177: return "he";
    case 178: return "ar";
    case 204: return "ru";
    case 222: return "th";
    default: return nullptr;
  }
}

int FcWeight(int weight) {
  return static_cast<int>(FcWeightFromOpenTypeDouble(std::clamp(weight, 1, 1000)));
}

struct Face {
  FT_Face face = nullptr;
  bool embolden = false;
  bool oblique = false;  // a slant the face itself lacks
  ~Face() {
    if (face) FT_Done_Face(face);
  }
};

class FreeTypeEngine final : public FontEngine {
 public:
  ~FreeTypeEngine() override {
    // Faces before the library; the configuration is released so that
    // nothing of fontconfig's stays behind at exit.
    faces_.clear();
    if (library_) FT_Done_FreeType(library_);
    if (config_) FcConfigDestroy(config_);
  }

  bool Start() {
    if (FT_Init_FreeType(&library_) != 0) return false;
    config_ = FcInitLoadConfigAndFonts();
    return config_ != nullptr;
  }

  bool Metrics(const FontRequest& font, double emPx, FontMetrics& out, WorkBudget& budget) override {
    std::lock_guard lock(mutex_);
    Face* f = Resolve(font, budget);
    if (!f) return false;
    const FT_Face face = f->face;
    const double upem = face->units_per_EM > 0 ? face->units_per_EM : 1000;
    double ascent = face->ascender, descent = -face->descender, average = 0;
    double strikeout = upem * 0.25;
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
      // The cell Windows measures fonts by, so that a logical font's cell
      // height gives the em size it gave where the picture was made.
      if (os2->usWinAscent + os2->usWinDescent > 0) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
      }
      average = os2->xAvgCharWidth;
      if (os2->yStrikeoutPosition > 0) strikeout = os2->yStrikeoutPosition;
    }
    if (ascent + descent <= 0) {
      ascent = upem * 0.8;
      descent = upem * 0.2;
    }
    if (average <= 0) average = upem * 0.5;
    const double k = emPx / upem;
    out.ascent = ascent * k;
    out.descent = descent * k;
    out.averageWidth = average * k;
    out.underlinePosition = -face->underline_position * k;
    out.strikeoutPosition = strikeout * k;
    out.lineThickness = std::max(1.0, std::round(std::max<double>(face->underline_thickness, upem / 20) * k));
    out.unitsPerCell = upem / (ascent + descent);
    return true;
  }

  std::vector<double> Advances(const FontRequest& font, double emPx, double widthScale,
                               const std::u32string& text, WorkBudget& budget) override {
    std::lock_guard lock(mutex_);
    std::vector<double> advances(text.size(), 0.0);
    if (!(emPx >= 0.5) || emPx > kMaxTextEmPx) return advances;
    Face* primary = Resolve(font, budget);
    if (!primary) return advances;
    for (std::size_t i = 0; i < text.size(); ++i) {
      Face* f = FaceFor(font, primary, text[i], budget);
      if (!f || !SetSize(f->face, emPx, widthScale)) continue;
      FT_Set_Transform(f->face, nullptr, nullptr);
      const FT_UInt glyph = FT_Get_Char_Index(f->face, text[i]);
      if (FT_Load_Glyph(f->face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) continue;
      advances[i] = static_cast<double>(f->face->glyph->linearHoriAdvance) / 65536.0;
    }
    return advances;
  }

  void Draw(const TextRun& run, int width, int height, WorkBudget& budget, const CoverageSink& sink) override {
    std::lock_guard lock(mutex_);
    if (!(run.emPx >= 0.5) || run.emPx > kMaxTextEmPx || !(run.widthScale > 0) || run.widthScale > 64) return;
    Face* primary = Resolve(run.font, budget);
    if (!primary) return;
    const double c = std::cos(run.angle), s = std::sin(run.angle);
    for (std::size_t i = 0; i < run.text.size() && i < run.offsets.size(); ++i) {
      const char32_t ch = run.text[i];
      if (ch == U' ' || ch < 0x20) continue;
      const PointD at = run.origin + run.offsets[i];
      // A glyph reaches at most a few em from its origin: one whose origin
      // is farther off the surface is not rendered.
      const double reach = 4 * run.emPx * std::max(1.0, run.widthScale);
      if (!IsFinite(at) || at.x < -reach || at.y < -reach || at.x > width + reach || at.y > height + reach) continue;
      Face* f = FaceFor(run.font, primary, ch, budget);
      if (!f || !SetSize(f->face, run.emPx, run.widthScale)) continue;
      // Each glyph costs about its em square in rendering work.
      if (!budget.Spend(static_cast<std::uint64_t>(run.emPx * run.emPx * run.widthScale) + 16)) return;
      const double fx = std::floor(at.x), fy = std::floor(at.y);
      // FreeType's y axis points up; the sub-pixel part of the origin moves
      // the outline before it is rendered.
      double shear = f->oblique ? 0.2 : 0.0;
      FT_Matrix m;
      m.xx = static_cast<FT_Fixed>(std::lround(c * 65536));
      m.xy = static_cast<FT_Fixed>(std::lround((c * shear - s) * 65536));
      m.yx = static_cast<FT_Fixed>(std::lround(s * 65536));
      m.yy = static_cast<FT_Fixed>(std::lround((s * shear + c) * 65536));
      FT_Vector delta{static_cast<FT_Pos>(std::lround((at.x - fx) * 64)),
                      static_cast<FT_Pos>(std::lround(-(at.y - fy) * 64))};
      FT_Set_Transform(f->face, &m, &delta);
      const FT_UInt glyph = FT_Get_Char_Index(f->face, ch);
      FT_Int32 flags = FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING;
      flags |= run.font.antialias ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO;
      if (FT_Load_Glyph(f->face, glyph, flags) != 0) continue;
      if (f->embolden) FT_GlyphSlot_Embolden(f->face->glyph);
      if (FT_Render_Glyph(f->face->glyph, run.font.antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0)
        continue;
      const FT_GlyphSlot slot = f->face->glyph;
      const FT_Bitmap& bm = slot->bitmap;
      const long left = static_cast<long>(fx) + slot->bitmap_left;
      const long top = static_cast<long>(fy) - slot->bitmap_top;
      for (unsigned row = 0; row < bm.rows; ++row) {
        const long y = top + static_cast<long>(row);
        if (y < 0 || y >= height) continue;
        const unsigned char* line = bm.buffer + static_cast<long>(row) * bm.pitch;
        for (unsigned col = 0; col < bm.width; ++col) {
          const long x = left + static_cast<long>(col);
          if (x < 0 || x >= width) continue;
          int coverage = 0;
          if (bm.pixel_mode == FT_PIXEL_MODE_MONO) coverage = (line[col >> 3] >> (7 - (col & 7))) & 1 ? 255 : 0;
          else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
            coverage = bm.num_grays > 1 ? line[col] * 255 / (bm.num_grays - 1) : line[col];
          if (coverage > 0) sink(static_cast<int>(x), static_cast<int>(y), coverage);
        }
      }
    }
  }

 private:
  bool SetSize(FT_Face face, double emPx, double widthScale) {
    const auto h = static_cast<FT_F26Dot6>(std::lround(emPx * 64));
    const auto w = static_cast<FT_F26Dot6>(std::lround(emPx * widthScale * 64));
    return h > 0 && w > 0 && FT_Set_Char_Size(face, w, h, 72, 72) == 0;
  }

  Face* Open(FcPattern* match, const FontRequest& font) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch || !file) return nullptr;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcBool embolden = FcFalse;
    FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    const auto key = std::make_tuple(std::string(reinterpret_cast<const char*>(file)), index,
                                     embolden == FcTrue, font.italic && slant == FC_SLANT_ROMAN);
    auto it = faces_.find(key);
    if (it != faces_.end()) return it->second.get();
    auto f = std::make_unique<Face>();
    if (FT_New_Face(library_, reinterpret_cast<const char*>(file), index, &f->face) != 0 || !FT_IS_SCALABLE(f->face)) {
      faces_[key] = nullptr;
      return nullptr;
    }
    FT_Select_Charmap(f->face, FT_ENCODING_UNICODE);
    f->embolden = std::get<2>(key);
    f->oblique = std::get<3>(key);
    return (faces_[key] = std::move(f)).get();
  }

  FcPattern* BasePattern(const FontRequest& font) {
    FcPattern* p = FcPatternCreate();
    const std::string family = font.family.empty() ? "sans-serif" : font.family;
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(p, FC_WEIGHT, FcWeight(font.weight));
    FcPatternAddInteger(p, FC_SLANT, font.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    if (const char* lang = LanguageOf(font.charset)) FcPatternAddString(p, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
    return p;
  }

  FcPattern* Match(FcPattern* p) {
    FcConfigSubstitute(config_, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result;
    FcPattern* match = FcFontMatch(config_, p, &result);
    FcPatternDestroy(p);
    return match;
  }

  Face* Resolve(const FontRequest& font, WorkBudget& budget) {
    for (const auto& [request, face] : resolved_)
      if (request == font) return face;
    if (!budget.Spend(kFaceSearchCost)) return nullptr;
    Face* face = nullptr;
    if (FcPattern* match = Match(BasePattern(font))) {
      face = Open(match, font);
      FcPatternDestroy(match);
    }
    // A short cache: a metafile uses a handful of fonts.
    if (resolved_.size() > 64) resolved_.clear();
    resolved_.emplace_back(font, face);
    return face;
  }

  // The primary face, or another one that has the character. fontconfig
  // chooses that face for the whole request (family, weight, slant and
  // language) plus the character: a serif and a fixed-pitch family that
  // both lack a character may be given different faces for it, so the
  // choice is kept under all of these, never under the character alone.
  Face* FaceFor(const FontRequest& font, Face* primary, char32_t ch, WorkBudget& budget) {
    if (FT_Get_Char_Index(primary->face, ch) != 0) return primary;
    const FallbackKey key{font.family, font.weight, font.italic, font.charset, ch};
    if (auto it = fallback_.find(key); it != fallback_.end()) return it->second ? it->second : primary;
    if (!budget.Spend(kFaceSearchCost)) return primary;
    Face* face = nullptr;
    FcPattern* p = BasePattern(font);
    FcCharSet* set = FcCharSetCreate();
    FcCharSetAddChar(set, ch);
    FcPatternAddCharSet(p, FC_CHARSET, set);
    FcCharSetDestroy(set);
    if (FcPattern* match = Match(p)) {
      face = Open(match, font);
      FcPatternDestroy(match);
    }
    if (face && FT_Get_Char_Index(face->face, ch) == 0) face = nullptr;
    if (fallback_.size() > 4096) fallback_.clear();
    fallback_[key] = face;
    return face ? face : primary;
  }

  std::mutex mutex_;
  FT_Library library_ = nullptr;
  FcConfig* config_ = nullptr;
  std::map<std::tuple<std::string, int, bool, bool>, std::unique_ptr<Face>> faces_;
  std::vector<std::pair<FontRequest, Face*>> resolved_;
  using FallbackKey = std::tuple<std::string, int, bool, int, char32_t>;  // family, weight, italic, charset
  std::map<FallbackKey, Face*> fallback_;
};

// The engine, started the first time it is asked for and kept until the
// process ends: fonts are scanned only the first time text is drawn.
void* Engine() {
  static FreeTypeEngine engine;
  static const bool started = engine.Start();
  return started ? static_cast<FontEngine*>(&engine) : nullptr;
}

constexpr VelmoraFontsModule kModule{VELMORA_MODULE_ABI_VERSION, Engine};

}  // namespace
}  // namespace velmora::raster

extern "C" __attribute__((visibility("default"))) const VelmoraFontsModule* velmora_fonts_module(void) {
  return &velmora::raster::kModule;
}
