// Window handles (C++ windows and C callback tables), sending and posting, and the message
// pump's quit handling.
#include "dwhost/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dwhost/pump.h"

namespace {

// Drives windows through opaque handles, made either from a C++ object or from a table of C
// callbacks, and then the message pump. A sent message reaches its handler at once and returns the
// handler's value, while a posted one waits until the pump runs. The recorders here log what
// arrives, so the tests can check order and timing. The quit request and the installed pump are
// shared between tests, so the pump tests clear or uninstall them before they end.
struct Recorder : dwhost::Window {
  std::vector<UINT> messages;
  HWND self = nullptr;
  bool postAgain = false;
  std::intptr_t OnMessage(UINT msg, WPARAM w, LPARAM l) override {
    messages.push_back(msg);
    // Needs `self` to hold the window's own handle, which the test stores right after making it.
    // The number goes up by one so that the follow-up can be told from the message that caused it.
    if (postAgain) PostMessage(self, msg + 1, 0, 0);
    if (msg == 1056 && w) text = reinterpret_cast<const char*>(w);  // texts travel in wParam
    // The sum lets the sender check that both parameters arrived and that the result came back: 40
    // and 2 give 42.
    return static_cast<std::intptr_t>(w) + l;
  }
  std::string text;
};

TEST(Window, SendAndPostToCppWindow) {
  Recorder r;
  HWND h = dwhost::MakeWindowHandle(&r);
  r.self = h;
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(dwhost::WindowFromHandle(h), &r);
  EXPECT_EQ(SendMessage(h, 7, 40, 2), 42);
  const char* text = "Verifying";
  SendMessage(h, 1056, reinterpret_cast<WPARAM>(text), 0);
  EXPECT_EQ(r.text, "Verifying");

  EXPECT_EQ(PostMessage(h, 100, 0, 0), 1);
  EXPECT_EQ(r.messages.size(), 2u) << "posted messages wait for the pump";
  EXPECT_TRUE(dwhost::PumpPendingMessages());
  EXPECT_EQ(r.messages.back(), 100u);

  // A window that posts while handling a message gets the new one on the next pump only.
  r.postAgain = true;
  PostMessage(h, 200, 0, 0);
  dwhost::PumpPendingMessages();
  EXPECT_EQ(r.messages.back(), 200u);
  // Turned off before the next pump, as handling 201 would otherwise post 202 and leave it waiting
  // for the following pump.
  r.postAgain = false;
  dwhost::PumpPendingMessages();
  EXPECT_EQ(r.messages.back(), 201u);

  // Posted while the handle is still valid and released before the pump, so the message has to be
  // dropped at delivery, not refused when posted.
  PostMessage(h, 300, 0, 0);
  dwhost::ReleaseWindowHandle(h);
  dwhost::PumpPendingMessages();
  EXPECT_EQ(r.messages.back(), 201u) << "messages to a released handle are dropped";
  EXPECT_EQ(dwhost::WindowFromHandle(h), nullptr);
  // A live Recorder would return 1 + 1 = 2, so 0 shows that the handler was not reached.
  EXPECT_EQ(SendMessage(h, 7, 1, 1), 0);
  EXPECT_EQ(PostMessage(h, 7, 1, 1), 0);
  EXPECT_EQ(SendMessage(nullptr, 7, 1, 1), 0);
}

struct CLog {
  std::vector<std::string> calls;
};

// Doubles `w` so that the result differs from a plain sum: 10 and 1 give 21. The context pointer
// must be a CLog, as the callbacks that write to the log cast it without a check.
extern "C" intptr_t COnMessage(void* c, unsigned msg, uintptr_t w, intptr_t l) {
  static_cast<CLog*>(c)->calls.push_back("msg " + std::to_string(msg));
  return static_cast<intptr_t>(w) * 2 + l;
}
extern "C" void CFillRect(void* c, int l, int t, int r, int b, uint32_t rgb) {
  static_cast<CLog*>(c)->calls.push_back("fill " + std::to_string(l) + "," + std::to_string(t) +
                                         "," + std::to_string(r) + "," + std::to_string(b) + " " +
                                         std::to_string(rgb));
}
extern "C" void CDrawText(void* c, int, int, int, int, const char* text) {
  static_cast<CLog*>(c)->calls.push_back(std::string("text ") + text);
}
extern "C" void CClientRect(void*, int* l, int* t, int* r, int* b) {
  *l = 0, *t = 0, *r = 320, *b = 120;
}
extern "C" void CShowProgress(void* c, int, int, int, int, int show) {
  static_cast<CLog*>(c)->calls.push_back("progress " + std::to_string(show));
}

TEST(Window, CallbackTableDispatch) {
  CLog log;
  // The braces set every member to null, so a callback that is not filled in below counts as
  // absent.
  dwWindowCallbacks callbacks{};
  callbacks.context = &log;
  callbacks.on_message = COnMessage;
  callbacks.fill_rect = CFillRect;
  callbacks.draw_text_centred = CDrawText;
  callbacks.get_client_rect = CClientRect;
  callbacks.show_progress = CShowProgress;
  HWND h = dwMakeWindow(&callbacks);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(SendMessage(h, 5, 10, 1), 21);
  // Rgb keeps red in the lowest byte, so pure red is logged as 255.
  dwhost::FillRect(h, 1, 2, 3, 4, dwhost::Rgb(255, 0, 0));
  dwhost::DrawTextCentred(h, 0, 0, 10, 10, "Track 01");
  int l, t, r, b;
  EXPECT_TRUE(dwhost::GetClientRect(h, l, t, r, b));
  EXPECT_EQ(r, 320);
  EXPECT_EQ(b, 120);
  // A handle made from a C table also yields a Window, whose methods forward to the callbacks.
  dwhost::Window* w = dwhost::WindowFromHandle(h);
  ASSERT_NE(w, nullptr);
  w->ShowProgress(0, 0, 1, 1, true);
  w->SetProgress(0, 100, 5);  // no callback: nothing happens
  w->SetCapture(true);
  // Four entries in call order; SetProgress and SetCapture have no callback and leave no trace.
  // The client rectangle callback does not log.
  EXPECT_EQ(log.calls,
            (std::vector<std::string>{"msg 5", "fill 1,2,3,4 255", "text Track 01", "progress 1"}));
  dwReleaseWindow(h);
  EXPECT_FALSE(dwhost::GetClientRect(h, l, t, r, b));
  EXPECT_EQ(dwMakeWindow(nullptr), nullptr);
}

// Counts its runs and reports a quit through its return value, without posting one.
struct QuittingPump : dwhost::MessagePump {
  int calls = 0;
  bool quit = false;
  bool PumpPending() override {
    ++calls;
    return !quit;
  }
};

TEST(Pump, QuitIsSeenOnceAndCanBePostedAgain) {
  // A quit still pending from earlier would make the first pump below return false.
  dwhost::ClearQuit();
  EXPECT_TRUE(dwhost::PumpPendingMessages());
  dwhost::PostQuitMessage();
  EXPECT_TRUE(dwhost::QuitRequested());
  EXPECT_FALSE(dwhost::PumpPendingMessages());
  EXPECT_FALSE(dwhost::QuitRequested()) << "the pump that sees the quit takes it";
  EXPECT_TRUE(dwhost::PumpPendingMessages());
  // The engine posts the quit again so the application's own loop sees it too.
  dwhost::PostQuitMessage();
  EXPECT_FALSE(dwhost::PumpPendingMessages());
  dwhost::PostQuitMessage();
  EXPECT_TRUE(dwhost::QuitRequested());
  // Clearing drops a pending quit without a pump having to see it, so the next pump goes on as
  // usual.
  dwhost::ClearQuit();
  EXPECT_TRUE(dwhost::PumpPendingMessages());
}

TEST(Pump, InstalledPumpRunsAndCanAskToQuit) {
  QuittingPump pump;
  dwhost::InstallMessagePump(&pump);
  EXPECT_TRUE(dwhost::PumpPendingMessages());
  pump.quit = true;
  EXPECT_FALSE(dwhost::PumpPendingMessages());
  EXPECT_EQ(pump.calls, 2);
  // The pump is a local object, so it has to be uninstalled before it goes out of scope. The next
  // call returns true although `pump.quit` is still set, which shows that it is no longer asked.
  dwhost::InstallMessagePump(nullptr);
  EXPECT_TRUE(dwhost::PumpPendingMessages());
}

}  // namespace
