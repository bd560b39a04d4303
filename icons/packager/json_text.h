// Writing the small JSON files of the platform sets (asset catalog contents,
// web app manifests) in one layout: two spaces per level, one member or item
// a line, " : " between name and value, as Xcode writes its catalogs.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

struct JsonMember;

// A JSON value: a string, a number, true, false or null (a literal), an
// object (members in the order given) or an array.
struct Json {
  enum class Kind { String, Number, Literal, Object, Array };
  Kind kind = Kind::Object;
  std::string text;  // a string's characters or a number's digits
  std::vector<JsonMember> members;
  std::vector<Json> items;

  // Made after the types are complete.
  static Json String(std::string_view text);
  static Json Number(long value);
  // A number's text as it stands in a file ("1.5e3").
  static Json NumberText(std::string_view text);
  // "true", "false" or "null".
  static Json Literal(std::string_view text);
  static Json Object(std::vector<JsonMember> members);
  static Json Array(std::vector<Json> items);
};

// An object's member: its name and value. (A type of its own rather than a
// std::pair: a pair of an incomplete Json cannot be a member of Json.)
struct JsonMember {
  std::string first;
  Json second;
};

inline Json Json::String(std::string_view text) { return {Kind::String, std::string(text), {}, {}}; }
inline Json Json::Number(long value) { return {Kind::Number, std::to_string(value), {}, {}}; }
inline Json Json::NumberText(std::string_view text) { return {Kind::Number, std::string(text), {}, {}}; }
inline Json Json::Literal(std::string_view text) { return {Kind::Literal, std::string(text), {}, {}}; }
inline Json Json::Object(std::vector<JsonMember> members) {
  return {Kind::Object, {}, std::move(members), {}};
}
inline Json Json::Array(std::vector<Json> items) { return {Kind::Array, {}, {}, std::move(items)}; }

// The value as text, ending in a line break. Strings are escaped (quote,
// backslash and control characters).
std::string WriteJson(const Json& value);

}  // namespace velmora
