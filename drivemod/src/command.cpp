// Sending one request to the selected drive and judging it.
#include "command.h"

#include "dwbridge.h"
#include "dwdrive_codes.h"
#include "kx710032.h"
#include "module_state.h"

namespace kx {

void FillRequestBlock(SRB_ExecSCSICmd& srb, const Request& request) {
  const ModuleState& state = State();
  dwmod::FillRequestBlock(srb, {state.hostAdapter, state.target, state.lun}, request);
}

Completion Execute(const Request& request) {
  const ModuleState& state = State();
  return dwmod::Execute({state.hostAdapter, state.target, state.lun}, request);
}

std::uint32_t Judge(const Completion& completion) {
  if (completion.Good()) return CDR_OK;
  // A request that never reached the drive has no sense to match.
  if (completion.TransportFailed()) return CDR_TRANSPORT_FAILURE;
  ModuleState& state = State();
  state.lastSenseKey = completion.senseKey;
  state.lastAsc = completion.asc;
  return Match_Error();
}

std::uint32_t Run(const Request& request) { return Judge(Execute(request)); }

std::uint32_t Run(const Request& request, std::uint32_t* transferred) {
  const Completion completion = Execute(request);
  if (transferred) *transferred = completion.transferred;
  return Judge(completion);
}

}  // namespace kx
