/* Window handles for C programs. An HWND is an opaque handle to a host window object: it takes
 * notifications (message, wParam, lParam; both parameters pointer-sized so a text can travel in
 * them) and offers the drawing services that progress boxes need. An outside C application
 * makes one from a table of callbacks; C++ front ends use dwhost/window.h. */
#ifndef DWHOST_WINDOW_C_H
#define DWHOST_WINDOW_C_H

#include <stdint.h>

#include "dwhost/export.h"

#ifdef __cplusplus
extern "C" {
#endif

struct HWND__;
typedef struct HWND__* HWND;
struct HDC__;
typedef struct HDC__* HDC;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef unsigned UINT;

/* Every callback may be null; a missing one does nothing (get_client_rect then gives an empty
 * rectangle, on_message answers 0). context is passed back as the first argument. Colours are
 * 0x00BBGGRR as the old RGB macro made them. */
typedef struct dwWindowCallbacks {
  void* context;
  intptr_t (*on_message)(void* context, unsigned msg, uintptr_t wparam, intptr_t lparam);
  void (*fill_rect)(void* context, int left, int top, int right, int bottom, uint32_t rgb);
  void (*draw_text_centred)(void* context, int left, int top, int right, int bottom,
                            const char* text);
  void (*get_client_rect)(void* context, int* left, int* top, int* right, int* bottom);
  void (*show_progress)(void* context, int left, int top, int right, int bottom, int show);
  void (*set_progress)(void* context, int lower, int upper, int pos);
  void (*set_capture)(void* context, int capture);
  void (*set_wait_cursor)(void* context, int wait);
} dwWindowCallbacks;

/* Makes a window handle over a copy of the callback table; null when callbacks is null. */
DWHOST_API HWND dwMakeWindow(const dwWindowCallbacks* callbacks);
/* Releases a handle made by dwMakeWindow. Messages still queued for it are dropped. */
DWHOST_API void dwReleaseWindow(HWND window);

/* Delivers a message at once and returns the window's answer (0 for an unknown handle). */
DWHOST_API LRESULT SendMessage(HWND window, UINT msg, WPARAM wparam, LPARAM lparam);
/* Queues a message for the next PumpPendingMessages; returns 0 for an unknown handle. */
DWHOST_API int PostMessage(HWND window, UINT msg, WPARAM wparam, LPARAM lparam);

#ifdef __cplusplus
}
#endif

#endif /* DWHOST_WINDOW_C_H */
