// Seam between the window table and the message pump inside dwhost.
#pragma once

namespace dwhost {

// Delivers the window messages posted before the call.
void DeliverPostedMessages();

}  // namespace dwhost
