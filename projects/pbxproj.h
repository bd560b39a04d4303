// An Xcode project's project.pbxproj: an old-style (OpenStep) property
// list. Its values are dictionaries `{ key = value; }`, arrays `( a, b, )`,
// strings, quoted ("with \"escapes\"") or not (letters, digits and
// _$+/:.-), and data `<0fbd 7a>`; `/* comments */` and `// comments` may
// stand between any two of them (Xcode writes the names of the objects an
// id refers to in comments, and a `// !$*UTF8*$!` first line).
//
// The reader keeps each value's byte range in the text, so that an edit is
// an insertion or a replacement at the right place with every other byte
// kept. It reads within limits (the size of the text, the nesting depth,
// the number of values) before it allocates; a text it cannot read is a
// PbxprojError naming the file, the line and the reason.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "projects/owned_files.h"

namespace velmora::projects {

// "PATH:LINE: reason": a file the project owns that is not such a list.
class PbxprojError : public OwnedFileError {
 public:
  PbxprojError(const std::string& path, int line, std::string_view reason);
};

// The largest project.pbxproj read: a project of thousands of files is a
// few megabytes.
inline constexpr std::size_t kMaxPbxprojBytes = 16u << 20;
// Xcode's own files nest five deep (the objects, an object, its build
// settings, an array in them); a deeper list is not one of its.
inline constexpr int kMaxPbxprojDepth = 32;
// Values in one file: about ten per file the project names. Bounds the
// memory of the tree (about a hundred bytes a value) on any text.
inline constexpr std::size_t kMaxPbxprojValues = 1u << 20;

struct PlistValue {
  enum class Kind { String, Data, Array, Dictionary };
  struct Member;

  Kind kind = Kind::String;
  // The value's text: [begin, end), from its first byte (a quote, a
  // bracket) to its last.
  std::size_t begin = 0, end = 0;
  std::string text;              // a string's text, escapes resolved; data's hex digits
  std::vector<PlistValue> items; // an array's
  bool trailingComma = false;    // an array's last item is followed by ','
  std::vector<Member> members;   // a dictionary's, in the file's order

  bool IsString() const { return kind == Kind::String; }
  // A dictionary's member of that key; nullptr when there is none (or this
  // is no dictionary).
  const PlistValue* Find(std::string_view key) const;
  // The text of a string member; empty when there is none or it is no string.
  std::string_view StringOf(std::string_view key) const;
};

struct PlistValue::Member {
  std::string key;
  std::size_t keyBegin = 0;  // the key's first byte
  std::size_t end = 0;       // after the ';' that ends the member
  PlistValue value;
};

// Reads the text; `path` names it in messages. Throws PbxprojError.
PlistValue ReadPbxproj(std::string_view text, const std::string& path);

// The line (from 1) of a byte of the text.
int LineOfByte(std::string_view text, std::size_t at);

// A string as Xcode writes it: bare when every character may stand
// unquoted (and it is not empty), else quoted with \" \\ \n \t escaped.
std::string PbxprojString(std::string_view text);

}  // namespace velmora::projects
