// Filling the texts' placeholders (see texts.h).
#include "dwjobs/texts.h"

namespace dwjobs {

std::string Substitute(const std::string& text, const std::string& one, const std::string& two) {
  std::string out = text;
  std::size_t at = out.find("%1");
  if (at != std::string::npos) out.replace(at, 2, one);
  at = out.find("%2");
  if (at != std::string::npos) out.replace(at, 2, two);
  return out;
}

}  // namespace dwjobs
