// Window handles: a table of live handles so that a message to a released or unknown handle
// is dropped instead of reaching freed memory; the adapter for C callback tables; posting.
#include "dwhost/window.h"

#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "window_internal.h"

struct HWND__ {
  dwhost::Window* window = nullptr;
  std::unique_ptr<dwhost::Window> owned;  // set for handles made from a C callback table
};

namespace dwhost {
namespace {

struct PostedMessage {
  HWND window;
  UINT msg;
  WPARAM wparam;
  LPARAM lparam;
};

std::mutex g_mutex;
std::unordered_map<HWND, std::unique_ptr<HWND__>>& Handles() {
  static auto* handles = new std::unordered_map<HWND, std::unique_ptr<HWND__>>;
  return *handles;
}
std::deque<PostedMessage>& Posted() {
  static auto* posted = new std::deque<PostedMessage>;
  return *posted;
}

// A window over a table of C callbacks.
class CallbackWindow : public Window {
 public:
  explicit CallbackWindow(const dwWindowCallbacks& callbacks) : c_(callbacks) {}
  std::intptr_t OnMessage(UINT msg, WPARAM wparam, LPARAM lparam) override {
    return c_.on_message ? c_.on_message(c_.context, msg, wparam, lparam) : 0;
  }
  void FillRect(int l, int t, int r, int b, std::uint32_t rgb) override {
    if (c_.fill_rect) c_.fill_rect(c_.context, l, t, r, b, rgb);
  }
  void DrawTextCentred(int l, int t, int r, int b, const std::string& text) override {
    if (c_.draw_text_centred) c_.draw_text_centred(c_.context, l, t, r, b, text.c_str());
  }
  void GetClientRect(int& l, int& t, int& r, int& b) override {
    l = t = r = b = 0;
    if (c_.get_client_rect) c_.get_client_rect(c_.context, &l, &t, &r, &b);
  }
  void ShowProgress(int l, int t, int r, int b, bool show) override {
    if (c_.show_progress) c_.show_progress(c_.context, l, t, r, b, show ? 1 : 0);
  }
  void SetProgress(int lower, int upper, int pos) override {
    if (c_.set_progress) c_.set_progress(c_.context, lower, upper, pos);
  }
  void SetCapture(bool capture) override {
    if (c_.set_capture) c_.set_capture(c_.context, capture ? 1 : 0);
  }
  void SetWaitCursor(bool wait) override {
    if (c_.set_wait_cursor) c_.set_wait_cursor(c_.context, wait ? 1 : 0);
  }

 private:
  dwWindowCallbacks c_;
};

HWND Register(Window* window, std::unique_ptr<Window> owned) {
  auto record = std::make_unique<HWND__>();
  record->window = window;
  record->owned = std::move(owned);
  HWND handle = record.get();
  std::lock_guard<std::mutex> lock(g_mutex);
  Handles().emplace(handle, std::move(record));
  return handle;
}

}  // namespace

Window::~Window() = default;

HWND MakeWindowHandle(Window* window) {
  if (!window) return nullptr;
  return Register(window, nullptr);
}

Window* WindowFromHandle(HWND handle) {
  if (!handle) return nullptr;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = Handles().find(handle);
  return it == Handles().end() ? nullptr : it->second->window;
}

void ReleaseWindowHandle(HWND handle) {
  if (!handle) return;
  std::unique_ptr<HWND__> record;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = Handles().find(handle);
    if (it == Handles().end()) return;
    record = std::move(it->second);
    Handles().erase(it);
    auto& posted = Posted();
    for (auto p = posted.begin(); p != posted.end();) {
      p = p->window == handle ? posted.erase(p) : p + 1;
    }
  }
  // The record (and an owned callback window) goes away outside the lock.
}

void FillRect(HWND handle, int left, int top, int right, int bottom, std::uint32_t rgb) {
  if (Window* w = WindowFromHandle(handle)) w->FillRect(left, top, right, bottom, rgb);
}

void DrawTextCentred(HWND handle, int left, int top, int right, int bottom,
                     const std::string& text) {
  if (Window* w = WindowFromHandle(handle)) w->DrawTextCentred(left, top, right, bottom, text);
}

bool GetClientRect(HWND handle, int& left, int& top, int& right, int& bottom) {
  left = top = right = bottom = 0;
  Window* w = WindowFromHandle(handle);
  if (!w) return false;
  w->GetClientRect(left, top, right, bottom);
  return true;
}

void DeliverPostedMessages() {
  // Only what was posted before this call is delivered, so a window that posts to itself
  // while handling a message cannot keep the pump busy for ever.
  std::deque<PostedMessage> batch;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    batch.swap(Posted());
  }
  for (const PostedMessage& m : batch) {
    // The window may have been released by an earlier message of the batch.
    if (Window* w = WindowFromHandle(m.window)) w->OnMessage(m.msg, m.wparam, m.lparam);
  }
}

}  // namespace dwhost

extern "C" {

HWND dwMakeWindow(const dwWindowCallbacks* callbacks) {
  if (!callbacks) return nullptr;
  auto window = std::make_unique<dwhost::CallbackWindow>(*callbacks);
  dwhost::Window* raw = window.get();
  return dwhost::Register(raw, std::move(window));
}

void dwReleaseWindow(HWND window) { dwhost::ReleaseWindowHandle(window); }

LRESULT SendMessage(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  dwhost::Window* w = dwhost::WindowFromHandle(window);
  return w ? w->OnMessage(msg, wparam, lparam) : 0;
}

int PostMessage(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  std::lock_guard<std::mutex> lock(dwhost::g_mutex);
  if (dwhost::Handles().find(window) == dwhost::Handles().end()) return 0;
  dwhost::Posted().push_back({window, msg, wparam, lparam});
  return 1;
}

}  // extern "C"
