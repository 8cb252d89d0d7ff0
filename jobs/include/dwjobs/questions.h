// Which of the system's questions a front end may leave to the default button when nobody can
// be asked, and how often a retry question may be answered Yes without a person.
#pragma once

#include <string>

#include "dwhost/ui.h"
#include "dwjobs/export.h"

namespace dwjobs {

// True for a message box whose default answer would lose or hide data: the warning that a
// recording without the last session loaded hides every earlier file.
DWJOBS_API bool DefaultLosesData(const std::string& text);
// True for the engine's replace confirmations: their default No drops the new entry unseen.
DWJOBS_API bool DefaultLosesData(dwhost::EngineDialog::Kind kind);

// A question asked again with the same text is a retry; a front end that answers without a
// person gives up after this many Yes answers instead of retrying for ever.
inline constexpr int kMostUnattendedRetries = 3;

}  // namespace dwjobs
