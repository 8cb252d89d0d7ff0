// A small JSON value for the program's --json output: objects keep their members in the order
// they were set, so that the output reads like the text form; strings are written as UTF-8,
// with any byte that is not UTF-8 (a name read from a disc) as U+FFFD.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace dwcli {

class Json {
 public:
  enum class Kind { Null, Bool, Integer, Unsigned, Number, String, Array, Object };

  Json() = default;  // null
  Json(std::nullptr_t) {}
  Json(bool value) : kind_(Kind::Bool), bool_(value) {}
  Json(int value) : kind_(Kind::Integer), int_(value) {}
  Json(long value) : kind_(Kind::Integer), int_(value) {}
  Json(long long value) : kind_(Kind::Integer), int_(value) {}
  Json(unsigned value) : kind_(Kind::Unsigned), unsigned_(value) {}
  Json(unsigned long value) : kind_(Kind::Unsigned), unsigned_(value) {}
  Json(unsigned long long value) : kind_(Kind::Unsigned), unsigned_(value) {}
  Json(double value) : kind_(Kind::Number), number_(value) {}
  Json(std::string value) : kind_(Kind::String), string_(std::move(value)) {}
  Json(const char* value) : kind_(Kind::String), string_(value) {}

  static Json Object() { return Json(Kind::Object); }
  static Json Array() { return Json(Kind::Array); }

  Kind kind() const { return kind_; }
  // Sets an object's member (a new key goes last, a known one keeps its place).
  Json& Set(const std::string& key, Json value);
  // The member of that key, made null first when there is none (objects only).
  Json& operator[](const std::string& key);
  // Appends an array's element.
  Json& Add(Json value);

  // Indented by two spaces a level, with a line end at the end.
  std::string Text() const;

 private:
  explicit Json(Kind kind) : kind_(kind) {}
  void Write(std::string& out, int depth) const;

  Kind kind_ = Kind::Null;
  bool bool_ = false;
  long long int_ = 0;
  unsigned long long unsigned_ = 0;
  double number_ = 0.0;
  std::string string_;
  std::vector<Json> elements_;
  std::vector<std::pair<std::string, Json>> members_;
};

// The JSON form of a string: quoted, escaped, made valid UTF-8.
std::string JsonString(const std::string& text);

}  // namespace dwcli
