// The engine's name and replace dialogs, shown through the host's UI interface.
#pragma once

#include <cstdint>
#include <string>

namespace isofs {

// Invalid Name dialog. Returns 205 Rename, 206 Rename All, 200 Skip or 201 Cancel; suggestion
// holds the edited name. original is shown read-only, messages are the problem lines.
int ShowInvalidNameDialog(const std::string& original, std::string& suggestion,
                          const std::string& messages, int level, bool depthProblem);

// Confirm Folder Replace: 201 Cancel, 202 Yes, 203 Yes to All, 204 No.
int ShowFolderReplaceDialog(const std::string& existingName);

// Confirm File Replace: 201 Cancel, 202 Yes, 203 Yes to All, 204 No.
int ShowFileReplaceDialog(const std::string& existingName, std::uint32_t existingSize,
                          std::int32_t existingTime, std::uint32_t newSize, std::int32_t newTime);

}  // namespace isofs
