// Publishing a request's final status: the status byte is written last, with release semantics,
// and every waiter on the block's first 32-bit word is woken.
#pragma once

#include <cstdint>

namespace dwbridge {

// Sets the status byte to SS_PENDING before a request is queued.
void MarkPending(void* srb);

// Writes the final status (after every other returned field) and wakes waiters.
void CompleteSrb(void* srb, std::uint8_t status);

}  // namespace dwbridge
