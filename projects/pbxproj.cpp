#include "projects/pbxproj.h"

#include <algorithm>

namespace velmora::projects {

namespace {

// The characters of an unquoted string, as Xcode writes and reads them.
bool IsBare(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

class Reader {
 public:
  Reader(std::string_view text, const std::string& path) : text_(text), path_(path) {}

  PlistValue Document() {
    if (text_.size() > kMaxPbxprojBytes)
      Fail(0, "is larger than " + std::to_string(kMaxPbxprojBytes >> 20) + " MiB");
    Skip();
    if (at_ == text_.size()) Fail(at_, "holds no property list");
    PlistValue top = Value(0);
    Skip();
    if (at_ != text_.size()) Fail(at_, "text after the end of the property list");
    return top;
  }

 private:
  [[noreturn]] void Fail(std::size_t at, std::string_view reason) const {
    throw PbxprojError(path_, LineOfByte(text_, at), reason);
  }

  // Spaces, line ends and comments.
  void Skip() {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
        ++at_;
      } else if (text_.substr(at_, 2) == "/*") {
        const std::size_t close = text_.find("*/", at_ + 2);
        if (close == std::string_view::npos) Fail(at_, "a comment that is not closed (no */)");
        at_ = close + 2;
      } else if (text_.substr(at_, 2) == "//") {
        const std::size_t line = text_.find('\n', at_);
        at_ = line == std::string_view::npos ? text_.size() : line + 1;
      } else {
        return;
      }
    }
  }

  void Count() {
    if (++values_ > kMaxPbxprojValues) Fail(at_, "more than " + std::to_string(kMaxPbxprojValues) + " values");
  }

  PlistValue Value(int depth) {
    if (at_ >= text_.size()) Fail(at_, "the text ends where a value should be");
    Count();
    const char c = text_[at_];
    if (c == '{' || c == '(') {
      if (depth >= kMaxPbxprojDepth) Fail(at_, "nested deeper than " + std::to_string(kMaxPbxprojDepth) + " levels");
      return c == '{' ? Dictionary(depth + 1) : Array(depth + 1);
    }
    if (c == '<') return Data();
    if (c == '"' || c == '\'' || IsBare(c)) return String();
    Fail(at_, std::string("'") + (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F
                                      ? std::string(1, c)
                                      : "\\x" + std::string(1, "0123456789abcdef"[(c >> 4) & 0xF]) +
                                            std::string(1, "0123456789abcdef"[c & 0xF])) +
                  "' where a value should be");
  }

  PlistValue String() {
    PlistValue value;
    value.begin = at_;
    const char quote = text_[at_];
    if (quote != '"' && quote != '\'') {
      while (at_ < text_.size() && IsBare(text_[at_])) ++at_;
      value.text = std::string(text_.substr(value.begin, at_ - value.begin));
      value.end = at_;
      return value;
    }
    ++at_;
    for (;;) {
      if (at_ >= text_.size()) Fail(value.begin, "a quoted string that is not closed");
      const char c = text_[at_++];
      if (c == quote) break;
      if (c != '\\') {
        value.text += c;
        continue;
      }
      if (at_ >= text_.size()) Fail(value.begin, "a quoted string that is not closed");
      const char e = text_[at_++];
      switch (e) {
        case 'n': value.text += '\n'; break;
        case 't': value.text += '\t'; break;
        case 'r': value.text += '\r'; break;
        case 'a': value.text += '\a'; break;
        case 'b': value.text += '\b'; break;
        case 'f': value.text += '\f'; break;
        case 'v': value.text += '\v'; break;
        case 'U':
        case 'u': {
          unsigned code = 0;
          int digits = 0;
          for (; digits < 4 && at_ < text_.size() && HexDigit(text_[at_]) >= 0; ++digits)
            code = code * 16 + static_cast<unsigned>(HexDigit(text_[at_++]));
          if (digits == 0) Fail(at_, "\\U without hexadecimal digits");
          AppendUtf8(value.text, code);
          break;
        }
        default:
          if (e >= '0' && e <= '7') {
            unsigned code = static_cast<unsigned>(e - '0');
            for (int digits = 1; digits < 3 && at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '7'; ++digits)
              code = code * 8 + static_cast<unsigned>(text_[at_++] - '0');
            value.text += static_cast<char>(code & 0xFF);
          } else {
            value.text += e;  // \" \\ \' and any other character stand for themselves
          }
      }
    }
    value.end = at_;
    return value;
  }

  PlistValue Data() {
    PlistValue value;
    value.kind = PlistValue::Kind::Data;
    value.begin = at_++;
    for (;;) {
      if (at_ >= text_.size()) Fail(value.begin, "data that is not closed (no >)");
      const char c = text_[at_++];
      if (c == '>') break;
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
      if (HexDigit(c) < 0) Fail(at_ - 1, "a character other than a hexadecimal digit in data");
      value.text += c;
    }
    if (value.text.size() % 2 != 0) Fail(value.begin, "data of an odd number of hexadecimal digits");
    value.end = at_;
    return value;
  }

  PlistValue Array(int depth) {
    PlistValue value;
    value.kind = PlistValue::Kind::Array;
    value.begin = at_++;
    for (;;) {
      Skip();
      if (at_ >= text_.size()) Fail(value.begin, "an array that is not closed (no ')')");
      if (text_[at_] == ')') break;
      value.items.push_back(Value(depth));
      value.trailingComma = false;
      Skip();
      if (at_ < text_.size() && text_[at_] == ',') {
        ++at_;
        value.trailingComma = true;
        continue;
      }
      if (at_ < text_.size() && text_[at_] == ')') break;
      Fail(at_, "an array's value is followed by neither ',' nor ')'");
    }
    value.end = ++at_;
    return value;
  }

  PlistValue Dictionary(int depth) {
    PlistValue value;
    value.kind = PlistValue::Kind::Dictionary;
    value.begin = at_++;
    for (;;) {
      Skip();
      if (at_ >= text_.size()) Fail(value.begin, "a dictionary that is not closed (no '}')");
      if (text_[at_] == '}') break;
      const char c = text_[at_];
      if (c != '"' && c != '\'' && !IsBare(c)) Fail(at_, "a dictionary's key is not a string");
      Count();
      PlistValue::Member member;
      member.keyBegin = at_;
      member.key = String().text;
      Skip();
      if (at_ >= text_.size() || text_[at_] != '=') Fail(at_, "no '=' after the key '" + member.key.substr(0, 64) + "'");
      ++at_;
      Skip();
      member.value = Value(depth);
      Skip();
      if (at_ >= text_.size() || text_[at_] != ';') Fail(at_, "no ';' after the value of '" + member.key.substr(0, 64) + "'");
      member.end = ++at_;
      value.members.push_back(std::move(member));
    }
    value.end = ++at_;
    return value;
  }

  std::string_view text_;
  const std::string& path_;
  std::size_t at_ = 0;
  std::size_t values_ = 0;
};

}  // namespace

PbxprojError::PbxprojError(const std::string& path, int line, std::string_view reason)
    : OwnedFileError(path + ":" + std::to_string(line) + ": " + std::string(reason)) {}

const PlistValue* PlistValue::Find(std::string_view key) const {
  for (const Member& member : members)
    if (member.key == key) return &member.value;
  return nullptr;
}

std::string_view PlistValue::StringOf(std::string_view key) const {
  const PlistValue* value = Find(key);
  return value != nullptr && value->IsString() ? std::string_view(value->text) : std::string_view();
}

PlistValue ReadPbxproj(std::string_view text, const std::string& path) { return Reader(text, path).Document(); }

int LineOfByte(std::string_view text, std::size_t at) {
  at = std::min(at, text.size());
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

std::string PbxprojString(std::string_view text) {
  if (!text.empty() && std::all_of(text.begin(), text.end(), IsBare)) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\', quoted += c;
    else if (c == '\n') quoted += "\\n";
    else if (c == '\t') quoted += "\\t";
    else quoted += c;
  }
  return quoted + "\"";
}

}  // namespace velmora::projects
