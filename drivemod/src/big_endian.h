// The big-endian fields of the shared module part, under model 1's names.
#pragma once

#include "dwmod/big_endian.h"

namespace kx {
using dwmod::Be16;
using dwmod::Be24;
using dwmod::Be32;
using dwmod::BigEndian;
using dwmod::ReadBe;
using dwmod::WriteBe;
}  // namespace kx
