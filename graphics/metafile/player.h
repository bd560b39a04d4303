// What the enhanced and the placeable metafile players share: the one
// failure of a file that cannot be read as a metafile, the walk along a
// chain of records (to check it when loading, to play it when drawing),
// and the table of the objects that records create, select and delete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "graphics/metafile/dc.h"
#include "graphics/metafile/records.h"

namespace velmora::metafile {

// The failure of every file that is no metafile, or whose header or chain
// of records is damaged: EInvalidGraphic("Metafile is not valid"), whatever
// the format and whatever the damage.
[[noreturn]] void ThrowInvalidMetafile();

// How a format's records begin: each starts with a head of headSize bytes
// that gives the record's type and its whole size in bytes, head included.
// A record of type endType ends the chain.
struct RecordFormat {
  struct Head {
    std::uint32_t type = 0;
    std::uint64_t size = 0;
  };
  std::size_t headSize = 0;
  std::uint32_t endType = 0;
  Head (*readHead)(const RecordView& head) = nullptr;
};

// Why a walk along a chain of records ended.
enum class ChainEnd {
  EndRecord,  // after the end record
  EndOfData,  // after the last record, exactly at the end of the data
  Broken,     // at a record without room for its head, shorter than its head or running past the data
  Stopped,    // the visitor asked to stop
};

// Walks the records of data from offset, passing each one whole (head
// included) to visit(type, record), which returns false to stop the walk.
template <class Visit>
ChainEnd WalkRecords(std::span<const std::uint8_t> data, std::size_t offset, const RecordFormat& format, Visit&& visit) {
  while (offset < data.size()) {
    if (data.size() - offset < format.headSize) return ChainEnd::Broken;
    const RecordFormat::Head head = format.readHead(RecordView(data.subspan(offset, format.headSize)));
    if (head.size < format.headSize || head.size > data.size() - offset) return ChainEnd::Broken;
    if (!visit(head.type, RecordView(data.subspan(offset, static_cast<std::size_t>(head.size)))))
      return ChainEnd::Stopped;
    if (head.type == format.endType) return ChainEnd::EndRecord;
    offset += static_cast<std::size_t>(head.size);
  }
  return ChainEnd::EndOfData;
}

// The check a metafile passes when it loads: every record from offset has
// room for its head and ends within data, up to the end record or the end
// of the data. Throws ThrowInvalidMetafile's failure otherwise.
void CheckRecordChain(std::span<const std::uint8_t> data, std::size_t offset, const RecordFormat& format);

// Plays the records of data from offset through play(type, record). Each
// record read costs one step of the budget; a record too short for the
// fields its handler reads (RecordTooShort) is left out and the next one
// plays. Playback stops after the end record, at a broken record, or once
// the budget is spent, showing what was drawn until then.
template <class Play>
void PlayRecords(std::span<const std::uint8_t> data, std::size_t offset, const RecordFormat& format,
                 raster::WorkBudget& budget, Play&& play) {
  WalkRecords(data, offset, format, [&](std::uint32_t type, const RecordView& record) {
    if (!budget.Spend(1)) return false;
    try {
      play(type, record);
    } catch (const RecordTooShort&) {
      // Left out.
    }
    return !budget.Exhausted();
  });
}

// An object a record made: a pen, a brush, a font, or one this renderer
// does not draw with (a palette, a region), which still holds its slot so
// that later objects get the numbers the records expect.
struct GraphicsObject {
  enum class Kind { Free, Pen, Brush, Font, Other } kind = Kind::Free;
  LogPen pen;
  LogBrush brush;
  LogFont font;
};

// Selects the object's pen, brush or font into dc; other kinds change
// nothing.
void SelectInto(const GraphicsObject& object, DeviceContext& dc);

// The table of objects that records name by index. Indices below first
// name no slot (the enhanced metafile keeps index 0 for the metafile
// itself).
class ObjectTable {
 public:
  ObjectTable(std::size_t size, std::size_t first) : slots_(size), first_(first), firstFree_(first) {}

  // The slot at index, or null when the index names none.
  GraphicsObject* At(std::uint64_t index) {
    return index >= first_ && index < slots_.size() ? &slots_[static_cast<std::size_t>(index)] : nullptr;
  }
  // The lowest free slot, for records that do not name the slot of the
  // object they make; null when the table is full and the object is not
  // made. The search starts at the lowest slot that may be free, so that a
  // long run of records never scans the whole table each time.
  GraphicsObject* NewSlot();
  // Empties the slot at index, if the index names one.
  void Free(std::uint64_t index);
  // Selects the object at index into dc (SelectInto); the object, or null
  // when the index names no slot.
  const GraphicsObject* Select(std::uint64_t index, DeviceContext& dc);

 private:
  std::vector<GraphicsObject> slots_;
  std::size_t first_;
  std::size_t firstFree_;
};

// A pattern brush's tile is kept for the life of the object, so it must be
// small: decoding it may take at most this many pixels, and a larger tile
// is dropped, leaving a brush that paints nothing.
inline constexpr std::uint64_t kMaxPatternPixels = std::uint64_t{256} * 256;

// Reads the fields of a logical font that both formats lay out alike: the
// height, width, escapement, orientation and weight as signed integers of
// intBytes bytes (4 or 2) from at, then a byte each for the italic,
// underline and strikeout flags, the character set, two precisions, the
// quality and the pitch. Each field is stored as it is read, so a record cut
// short leaves the fields read until then.
void ReadLogFont(const RecordView& r, std::uint64_t at, int intBytes, LogFont& f);

// The style and hatch of a brush that a record gives by style, colour and
// hatch: hollow and hatched brushes are kept, any other style is taken as
// solid, and a hatch beyond the six kinds as the last.
int IndirectBrushStyle(std::uint32_t style);
int IndirectBrushHatch(std::uint32_t hatch);

}  // namespace velmora::metafile
