// Host window objects behind opaque HWND handles. A front end derives from dwhost::Window,
// makes a handle with MakeWindowHandle and hands the HWND to the engine or an audio library,
// which sends notifications to it and draws through its services.
#pragma once

#include <cstdint>
#include <string>

#include "dwhost/export.h"
#include "dwhost/window_c.h"

// The old framework's device context: an opaque type, only ever passed by pointer.
class CDC;

namespace dwhost {

class DWHOST_API Window {
 public:
  virtual ~Window();
  virtual std::intptr_t OnMessage(UINT msg, WPARAM wparam, LPARAM lparam) = 0;
  virtual void FillRect(int left, int top, int right, int bottom, std::uint32_t rgb) {
    (void)left, (void)top, (void)right, (void)bottom, (void)rgb;
  }
  virtual void DrawTextCentred(int left, int top, int right, int bottom, const std::string& text) {
    (void)left, (void)top, (void)right, (void)bottom, (void)text;
  }
  virtual void GetClientRect(int& left, int& top, int& right, int& bottom) {
    left = top = right = bottom = 0;
  }
  // Shows or hides the progress bar child at the given rectangle.
  virtual void ShowProgress(int left, int top, int right, int bottom, bool show) {
    (void)left, (void)top, (void)right, (void)bottom, (void)show;
  }
  virtual void SetProgress(int lower, int upper, int pos) { (void)lower, (void)upper, (void)pos; }
  virtual void SetCapture(bool capture) { (void)capture; }
  virtual void SetWaitCursor(bool wait) { (void)wait; }
};

// Makes a handle for a window the caller keeps alive until ReleaseWindowHandle.
DWHOST_API HWND MakeWindowHandle(Window* window);
// The window behind a live handle; nullptr for null, unknown or released handles.
DWHOST_API Window* WindowFromHandle(HWND handle);
// Forgets a handle; later messages to it are dropped. Does not delete the window.
DWHOST_API void ReleaseWindowHandle(HWND handle);

// Null-safe shorthands for the drawing services of a handle's window.
DWHOST_API void FillRect(HWND handle, int left, int top, int right, int bottom, std::uint32_t rgb);
DWHOST_API void DrawTextCentred(HWND handle, int left, int top, int right, int bottom,
                                const std::string& text);
DWHOST_API bool GetClientRect(HWND handle, int& left, int& top, int& right, int& bottom);

// The old RGB macro: 0x00BBGGRR.
constexpr std::uint32_t Rgb(unsigned r, unsigned g, unsigned b) {
  return (r & 0xFFu) | ((g & 0xFFu) << 8) | ((b & 0xFFu) << 16);
}

}  // namespace dwhost
