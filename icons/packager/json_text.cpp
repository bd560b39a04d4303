#include "icons/packager/json_text.h"

#include <cstdio>

namespace velmora {

namespace {

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

void Write(const Json& value, int depth, std::string& out) {
  const std::string inner(static_cast<std::size_t>(depth + 1) * 2, ' ');
  const std::string outer(static_cast<std::size_t>(depth) * 2, ' ');
  switch (value.kind) {
    case Json::Kind::String: out += Quoted(value.text); return;
    case Json::Kind::Number:
    case Json::Kind::Literal: out += value.text; return;
    case Json::Kind::Object:
      out += "{\n";
      for (std::size_t i = 0; i < value.members.size(); ++i) {
        out += inner + Quoted(value.members[i].first) + " : ";
        Write(value.members[i].second, depth + 1, out);
        out += i + 1 < value.members.size() ? ",\n" : "\n";
      }
      out += outer + "}";
      return;
    case Json::Kind::Array:
      out += "[\n";
      for (std::size_t i = 0; i < value.items.size(); ++i) {
        out += inner;
        Write(value.items[i], depth + 1, out);
        out += i + 1 < value.items.size() ? ",\n" : "\n";
      }
      out += outer + "]";
      return;
  }
}

}  // namespace

std::string WriteJson(const Json& value) {
  std::string out;
  Write(value, 0, out);
  return out + "\n";
}

}  // namespace velmora
