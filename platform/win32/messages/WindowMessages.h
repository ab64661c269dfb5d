#pragma once
// Windows and window messages.
//
// A window is an object with a window procedure, owned by the thread that created it. Messages
// for it wait in that thread's queue and are handled on that thread: by the Qt event loop when
// the thread runs one, or by the thread's own GetMessage loop. A handle names a process and a
// window in it (process id << 10 | window index), so handles read from shared memory reach
// windows of other processes of the same user through that process's local socket.
//
// Thread ids are the kernel's thread ids (gettid).
#include <QString>
#include <memory>
#include "platform/win32/LastError.h"
#include "platform/win32/WinTypes.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

struct COPYDATASTRUCT {
  ULONG_PTR dwData;
  DWORD cbData;
  void* lpData;
};

// Message numbers, by value.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_WININICHANGE = 0x001A;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_COPYDATA = 0x004A;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_ENTERIDLE = 0x0121;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_ENTERMENULOOP = 0x0211;
constexpr UINT WM_EXITMENULOOP = 0x0212;
constexpr UINT WM_SIZING = 0x0214;
constexpr UINT WM_MOVING = 0x0216;
constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
constexpr UINT WM_EXITSIZEMOVE = 0x0232;
constexpr UINT WM_DROPFILES = 0x0233;
constexpr UINT WM_DPICHANGED = 0x02E0;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// WM_SYSCOMMAND codes (compare with wParam & 0xFFF0).
constexpr WPARAM SC_SIZE = 0xF000;
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_RESTORE = 0xF120;

// WM_ACTIVATE states (low word of wParam).
constexpr WORD WA_INACTIVE = 0;
constexpr WORD WA_ACTIVE = 1;
constexpr WORD WA_CLICKACTIVE = 2;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
// Answers only the messages other threads and processes sent and are waiting on: no posted
// message, input or timer runs, and nothing is returned.
constexpr UINT PM_QS_SENDMESSAGE = 0x00400000;

constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_USERDATA = -21;

constexpr UINT USER_TIMER_MINIMUM = 0x0000000A;

// Start and stop the layer (from main(), once). Local windows and messages work without it;
// messages to and from other processes need it. Initialise returns false (GetLastError) when the
// process socket cannot be set up.
bool InitialiseWindowMessages();
void FinaliseWindowMessages();

// The limit for a SendMessage to another process (default 5000 ms); at the limit SendMessage
// returns 0 with ERROR_TIMEOUT.
void SetInterProcessTimeout(DWORD milliseconds);

// A window owned by the calling thread. nullptr when all 1023 window slots are in use.
HWND CreateMessageWindow(WNDPROC proc, LONG_PTR userData = 0);
// Sends WM_DESTROY and WM_NCDESTROY, then ends the window; its waiting messages and timers go.
// Only the owner thread may destroy a window.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);

// GWLP_WNDPROC (subclassing: returns the previous procedure) and GWLP_USERDATA, windows of this
// process only.
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// WM_CLOSE destroys the window; everything else answers 0.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// nullptr hwnd posts to the calling thread. WM_COPYDATA can only be sent.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The owner thread runs the procedure; other threads wait for it (and meanwhile handle messages
// sent to themselves). To another process: WM_COPYDATA carries a copy of its block, other messages
// carry the two values as numbers.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// A record handed over with a posted message. The layer owns it until the message is handled:
// a handler may take it (TakeMessagePayload); otherwise it is freed after the handler returns,
// and also when the message is never handled (failed post, window destroyed, thread ended).
using TMessagePayload = std::unique_ptr<void, void (*)(void*)>;
template <class T>
TMessagePayload MakeMessagePayload(std::unique_ptr<T> record) {
  return TMessagePayload(record.release(), [](void* p) { delete static_cast<T*>(p); });
}
inline TMessagePayload NoMessagePayload() { return TMessagePayload(nullptr, [](void*) {}); }
// Windows of this process only.
BOOL PostMessageWithPayload(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                            TMessagePayload payload);
BOOL PostThreadMessageWithPayload(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam,
                                  TMessagePayload payload);
// The payload of the message the calling thread is handling now; empty when it has none.
TMessagePayload TakeMessagePayload();

// The calling thread's queue. Sent messages to the thread are handled inside these calls.
// GetMessage waits; it returns FALSE for WM_QUIT. Filters: hwnd nullptr = any, min = max = 0 = any.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT msgFilterMin, UINT msgFilterMax);
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT msgFilterMin, UINT msgFilterMax, UINT removeMsg);
// Waits until a message (or a due timer) is in the calling thread's queue, without removing it:
// WAIT_OBJECT_0, or WAIT_TIMEOUT after the time. Only the form without handles is supported.
constexpr DWORD QS_ALLINPUT = 0x04FF;
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
// True while a message with that number waits in the window's queue (any thread may ask).
bool IsMessagePending(HWND hwnd, UINT msg);

// WM_TIMER to the window (or proc called) every `elapse` ms on the owner thread; the same
// (hwnd, id) replaces the timer. nullptr hwnd: a timer of the calling thread with a new id.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// 0xC000..0xFFFF, the same number for the same name (ignoring case) in every process.
UINT RegisterWindowMessage(const QString& name);

// Handles as the 32-bit values kept in shared memory.
inline DWORD WindowValue(HWND hwnd) {
  return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(hwnd));
}
inline HWND WindowFromValue(DWORD value) {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value));
}
// The process a handle names.
DWORD WindowProcessId(HWND hwnd);

// Messages that other processes post or send to the window pass this test first; a refused one
// is answered with 0 and never queued. Without a filter every message passes.
using TForeignMessageFilter = bool (*)(UINT msg, WPARAM wParam, LPARAM lParam);
void SetForeignMessageFilter(HWND hwnd, TForeignMessageFilter filter);
