// The shared texts under the short name the commands use.
#pragma once

#include "dwjobs/texts.h"

namespace dwcli {
namespace text = dwjobs::text;
}
