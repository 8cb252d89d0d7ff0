// Command routing in the old framework's order: the active pane, then the document, then the
// main frame, then the application. The first target that knows a command handles it and
// decides when it is available; a command nobody knows stays disabled.
#pragma once

namespace dwgui {

// What an update handler decides about a command.
struct CmdUI {
  bool enabled = true;
  bool checked = false;
};

class CommandTarget {
 public:
  virtual ~CommandTarget() = default;
  // Runs the command; false when this target does not handle it.
  virtual bool OnCommand(int id) = 0;
  // Decides availability; false when this target does not handle it.
  virtual bool OnUpdateCommand(int id, CmdUI& ui) = 0;
};

}  // namespace dwgui
