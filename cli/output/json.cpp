// Writing JSON values (see json.h).
#include "output/json.h"

#include <cmath>
#include <cstdio>

namespace dwcli {
namespace {

// The length of the UTF-8 sequence at text[i], 0 when it is not one (overlong forms,
// surrogates and values past U+10FFFF included).
std::size_t Utf8Length(const std::string& text, std::size_t i) {
  // The cast matters where char is signed: a byte such as 0xE9 would be negative there and pass
  // the test c < 0x80 as ASCII.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  std::size_t n = 0;
  unsigned minimum = 0;
  unsigned value = 0;
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) {
    // The lead byte's high bits give the length, its low bits start the value, and minimum is the
    // smallest value that needs this length. C0 80 decodes to 0, below 0x80, so the last check
    // refuses it.
    n = 2, minimum = 0x80, value = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3, minimum = 0x800, value = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    n = 4, minimum = 0x10000, value = c & 0x07;
  } else {
    // A continuation byte without a lead (0x80 to 0xBF) or a byte from 0xF8 up cannot start a
    // sequence.
    return 0;
  }
  // This has to come before the loop, which would otherwise read past a sequence cut off by the
  // end of the text.
  if (i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    value = value << 6 | (byte(i + k) & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return n;
}

void Indent(std::string& out, int depth) { out.append(static_cast<std::size_t>(depth) * 2, ' '); }

}  // namespace

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t n = Utf8Length(text, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";  // U+FFFD
      // Skipping a single byte lets decoding resume at the next one: E9 41 becomes U+FFFD followed
      // by A.
      ++i;
      continue;
    }
    if (n > 1) {
      out.append(text, i, n);
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
    i += n;
  }
  return out + "\"";
}

// Returns the object itself, not the member, so that calls can be chained.
Json& Json::Set(const std::string& key, Json value) {
  (*this)[key] = std::move(value);
  return *this;
}

// The reference points into members_, so adding another new key may invalidate it. The search is
// linear, which keeps the members in order without an index.
Json& Json::operator[](const std::string& key) {
  // The kind alone decides what Write prints, so a null or any other value turns into an object
  // here.
  kind_ = Kind::Object;
  for (auto& member : members_)
    if (member.first == key) return member.second;
  members_.emplace_back(key, Json());
  return members_.back().second;
}

// The returned reference lets the caller go on filling the element, but only until a later Add
// makes the vector grow.
Json& Json::Add(Json value) {
  kind_ = Kind::Array;
  elements_.push_back(std::move(value));
  return elements_.back();
}

std::string Json::Text() const {
  std::string out;
  Write(out, 0);
  return out + "\n";
}

// Writes the value alone: the caller has already indented its first line and adds the comma or
// line end after it. The depth is the level of the closing bracket, and nested values are written
// one level deeper.
void Json::Write(std::string& out, int depth) const {
  switch (kind_) {
    case Kind::Null:
      out += "null";
      return;
    case Kind::Bool:
      out += bool_ ? "true" : "false";
      return;
    case Kind::Integer:
      out += std::to_string(int_);
      return;
    case Kind::Unsigned:
      out += std::to_string(unsigned_);
      return;
    case Kind::Number: {
      // JSON has no infinities or NaN.
      if (!std::isfinite(number_)) {
        out += "null";
        return;
      }
      char text[32];
      // Six significant digits are kept, so 1234567.0 prints as 1.23457e+06; the integer kinds
      // keep all their digits.
      std::snprintf(text, sizeof text, "%.6g", number_);
      out += text;
      return;
    }
    case Kind::String:
      out += JsonString(string_);
      return;
    case Kind::Array:
      if (elements_.empty()) {
        out += "[]";
        return;
      }
      out += "[\n";
      for (std::size_t i = 0; i < elements_.size(); ++i) {
        Indent(out, depth + 1);
        elements_[i].Write(out, depth + 1);
        // JSON allows no comma after the last element, so that one gets the line end only.
        out += i + 1 < elements_.size() ? ",\n" : "\n";
      }
      Indent(out, depth);
      out += "]";
      return;
    case Kind::Object:
      if (members_.empty()) {
        out += "{}";
        return;
      }
      out += "{\n";
      for (std::size_t i = 0; i < members_.size(); ++i) {
        Indent(out, depth + 1);
        out += JsonString(members_[i].first) + ": ";
        members_[i].second.Write(out, depth + 1);
        out += i + 1 < members_.size() ? ",\n" : "\n";
      }
      Indent(out, depth);
      out += "}";
      return;
  }
}

}  // namespace dwcli
