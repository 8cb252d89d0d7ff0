// The one send path of model 1: the shared request sent to the selected drive, and the judging
// of its outcome (storing the sense data of a failure and mapping it to a result code).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dwmod/request.h"
#include "srb.h"

namespace kx {

using dwmod::Completion;
using dwmod::kSenseLength;
using dwmod::MakeRequest;
using dwmod::ReadCompletion;
using dwmod::Request;

// Fills an execute block for the selected drive.
void FillRequestBlock(SRB_ExecSCSICmd& srb, const Request& request);

// Sends a request and waits for it, without judging.
Completion Execute(const Request& request);
// Stores the sense of a failed completion and maps it (Match_Error); 0 for a good one.
std::uint32_t Judge(const Completion& completion);
// Execute and Judge.
std::uint32_t Run(const Request& request);
// Run, also giving the bytes transferred.
std::uint32_t Run(const Request& request, std::uint32_t* transferred);

}  // namespace kx
