// The one send path of the MMC module: the shared request sent to the selected drive, retried
// while the drive reports a passing condition, and judged (sense in either format to a result
// code).
#pragma once

#include <cstdint>

#include "cdb.h"
#include "dwmod/request.h"
#include "sense.h"

namespace mmc {

using dwmod::Completion;
using dwmod::MakeRequest;
using dwmod::Request;

// Result code of a failed command's sense; the same codes model 1 gives for the same fault.
std::uint32_t ResultOfSense(const Sense& sense);

// Sends a request and waits for it. A UNIT ATTENTION (the kernel's media polling, a reset) is
// sent again, and so is NOT READY "becoming ready" or "operation in progress" for a while.
Completion Execute(const Request& request);
// Stores the sense of a failed completion and maps it; 0 for a good one.
std::uint32_t Judge(const Completion& completion);
std::uint32_t Run(const Request& request, std::uint32_t* transferred = nullptr);

// Waits until the drive finishes a long operation started with the immediate bit (closing,
// blanking): TEST UNIT READY until it stops reporting "in progress".
std::uint32_t WaitUntilDone();

}  // namespace mmc
