// `dwcli cdda read` and `dwcli cdda record`: audio tracks to WAV files and WAV files or disc
// tracks onto a CD-R, through the audio libraries dwaudio and dwrecsvc.
#pragma once

namespace dwcli {

// argv[0] is "cdda" (or the subcommand itself); returns the process exit code: 0 when the job
// succeeded, 1 when it failed (its result text on standard error), 2 for a usage error.
int RunCdda(int argc, char** argv);

}  // namespace dwcli
