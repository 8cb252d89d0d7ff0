// The text form of injected faults (syntax in dwemu/faults.h).
#include <cstdlib>
#include <sstream>

#include "dwemu/faults.h"

namespace dwemu {
namespace {

// Turns one line of text into a Fault: the part before the first colon picks the kind, and the
// rest is read by that kind's own rules. ParseFault fills a local Fault and moves it to the
// caller's only after the checks have passed, so a refused text leaves *fault as it was. Split
// cuts the fields, and ParseNumber and ParseSeconds check syntax and range. ParseFault adds the
// message through Fail, which accepts a null error and returns false so that it can end the
// function.
bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  // getline gives no empty part after a final separator, so it is added here: "a:" becomes "a" and
  // "", which lets the count checks and ParseNumber see the missing field. An empty text gives no
  // parts at all.
  if (!text.empty() && text.back() == separator) parts.push_back("");
  return parts;
}

bool ParseNumber(const std::string& text, int base, long long lo, long long hi, long long* out) {
  if (text.empty()) return false;
  std::string digits = text;
  if (base == 16 && digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
    digits = digits.substr(2);
  char* end = nullptr;
  const long long value = std::strtoll(digits.c_str(), &end, base);
  // Text without digits, or with anything after them, is refused. strtoll returns its extreme
  // values on overflow, which fall outside the ranges used in this file.
  if (end == digits.c_str() || *end != '\0' || value < lo || value > hi) return false;
  *out = value;
  return true;
}

bool ParseSeconds(const std::string& text, std::uint32_t* ms) {
  char* end = nullptr;
  const double seconds = std::strtod(text.c_str(), &end);
  // The result is rounded to the nearest millisecond, so 0.0016 gives 2; the limit of 86400
  // seconds is 86400000, which fits in 32 bits.
  if (text.empty() || *end != '\0' || seconds < 0 || seconds > 86400) return false;
  *ms = static_cast<std::uint32_t>(seconds * 1000.0 + 0.5);
  return true;
}

}  // namespace

bool ParseFault(const std::string& text, Fault* fault, std::string* error) {
  const auto colon = text.find(':');
  if (colon == std::string::npos) return Fail(error, "fault without a kind: " + text);
  const std::string kind = text.substr(0, colon);
  const std::string rest = text.substr(colon + 1);
  Fault f;
  long long value = 0;
  if (kind == "fail") {
    auto parts = Split(rest, ':');
    if (parts.size() != 3) return Fail(error, "fail needs <op>:<n>:<sk>/<asc>: " + text);
    if (!ParseNumber(parts[0], 16, 0, 255, &value))
      return Fail(error, "bad operation code: " + text);
    f.kind = FaultKind::FailCommand;
    f.opcode = static_cast<int>(value);
    std::string nth = parts[1];
    // A trailing plus sets andLater and is cut off before the number is read, so "3+" gives nth 3;
    // a plus alone leaves an empty text, which ParseNumber refuses.
    if (!nth.empty() && nth.back() == '+') {
      f.andLater = true;
      nth.pop_back();
    }
    if (!ParseNumber(nth, 10, 1, 1000000000, &value)) return Fail(error, "bad count: " + text);
    f.nth = static_cast<std::uint32_t>(value);
    auto sense = Split(parts[2], '/');
    // "3/11" gives sense key 3 and ASC 0x11 with ASCQ 0; a third part sets the ASCQ.
    if (sense.size() < 2 || sense.size() > 3) return Fail(error, "bad sense: " + text);
    long long sk = 0, asc = 0, ascq = 0;
    if (!ParseNumber(sense[0], 16, 0, 15, &sk) || !ParseNumber(sense[1], 16, 0, 255, &asc) ||
        (sense.size() == 3 && !ParseNumber(sense[2], 16, 0, 255, &ascq)))
      return Fail(error, "bad sense: " + text);
    f.senseKey = static_cast<std::uint8_t>(sk);
    f.asc = static_cast<std::uint8_t>(asc);
    f.ascq = static_cast<std::uint8_t>(ascq);
  } else if (kind == "busy") {
    auto parts = Split(rest, ':');
    if (parts.empty() || parts.size() > 2) return Fail(error, "busy needs <op>|any[:<n>]: " + text);
    f.kind = FaultKind::Busy;
    // -1 stands for any operation code and cannot clash with a parsed one, which is 0 to 255.
    if (parts[0] == "any")
      f.opcode = -1;
    else if (ParseNumber(parts[0], 16, 0, 255, &value))
      f.opcode = static_cast<int>(value);
    else
      return Fail(error, "bad operation code: " + text);
    if (parts.size() == 2) {
      if (!ParseNumber(parts[1], 10, 1, 1000000000, &value))
        return Fail(error, "bad count: " + text);
      f.nth = static_cast<std::uint32_t>(value);
    }
  } else if (kind == "remove-at") {
    if (!ParseNumber(rest, 10, 0, 100000000, &value)) return Fail(error, "bad block: " + text);
    f.kind = FaultKind::RemoveMediumAt;
    f.block = static_cast<std::uint64_t>(value);
  } else if (kind == "corrupt") {
    auto parts = Split(rest, ':');
    if (parts.empty() || parts.size() > 2 || !ParseNumber(parts[0], 10, 0, 100000000, &value))
      return Fail(error, "corrupt needs <block>[:<byte>]: " + text);
    f.kind = FaultKind::CorruptBlock;
    f.block = static_cast<std::uint64_t>(value);
    if (parts.size() == 2) {
      // A raw CD sector has 2352 bytes, so 2351 is the last offset.
      if (!ParseNumber(parts[1], 10, 0, 2351, &value)) return Fail(error, "bad byte: " + text);
      f.byteOffset = static_cast<std::uint32_t>(value);
    }
  } else if (kind == "not-ready") {
    f.kind = FaultKind::NotReady;
    if (!ParseSeconds(rest, &f.milliseconds)) return Fail(error, "bad seconds: " + text);
  } else if (kind == "slow") {
    if (!ParseNumber(rest, 10, 0, 600000, &value)) return Fail(error, "bad milliseconds: " + text);
    f.kind = FaultKind::Slow;
    f.milliseconds = static_cast<std::uint32_t>(value);
  } else if (kind == "swap") {
    // The last colon is used because the folder may hold colons itself: "/a:b:tur=3" gives folder
    // "/a:b" and condition "tur=3".
    const auto last = rest.rfind(':');
    if (last == std::string::npos || last == 0)
      return Fail(error, "swap needs <folder>:tur=<n> or :after=<s>: " + text);
    f.kind = FaultKind::SwapMedium;
    f.mediumDir = rest.substr(0, last);
    const std::string when = rest.substr(last + 1);
    if (when.rfind("tur=", 0) == 0) {
      if (!ParseNumber(when.substr(4), 10, 1, 1000000, &value))
        return Fail(error, "bad count: " + text);
      f.turCount = static_cast<std::uint32_t>(value);
    } else if (when.rfind("after=", 0) == 0) {
      if (!ParseSeconds(when.substr(6), &f.milliseconds))
        return Fail(error, "bad seconds: " + text);
    } else {
      return Fail(error, "swap needs tur=<n> or after=<s>: " + text);
    }
  } else if (kind == "jitter") {
    f.kind = FaultKind::Jitter;
    for (const std::string& part : Split(rest, ',')) {
      if (!ParseNumber(part, 10, -1000000, 1000000, &value))
        return Fail(error, "bad jitter value: " + text);
      f.pattern.push_back(static_cast<int>(value));
    }
    // Only an empty rest gets here without values; an empty part, as in "5,,3", has already failed
    // in ParseNumber.
    if (f.pattern.empty()) return Fail(error, "empty jitter pattern: " + text);
  } else {
    return Fail(error, "unknown fault kind: " + text);
  }
  *fault = std::move(f);
  return true;
}

}  // namespace dwemu
