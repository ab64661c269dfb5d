#pragma once
// The application window's procedure while the program runs: files handed over by later starts,
// minimising to the tray, and the request to come to the front.
#include <QString>
#include <QStringList>
#include "foundation/startup/StartupWindows.h"
#include "foundation/strings/MyWideStrings.h"
#include "platform/win32/messages/WindowMessages.h"

struct TMessage {
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
  LRESULT Result;
};

class TMessageClass {
 public:
  TMessageClass(TStartupWindows& windows, HWND appWindow) : FWindows(windows), FAppWindow(appWindow) {}
  ~TMessageClass();
  TMessageClass(const TMessageClass&) = delete;
  TMessageClass& operator=(const TMessageClass&) = delete;

  // Subclasses the application window; Restore puts the old procedure back and frees the thunk.
  void Install();
  void Restore();
  void WndProc(TMessage& Message);

  void* FOldMsgProc = nullptr;
  void* FNewMsgProc = nullptr;

 private:
  void handleCopyData(const COPYDATASTRUCT& data);

  TStartupWindows& FWindows;
  HWND FAppWindow;
};

// The items of a 10000 hand-over: records of a decimal length, ":", that many characters and one
// separator. Parsing stops at the first record without ":" or with a length below 1.
void ParseCountedList(const QString& text, TMyWideStrings& list);
// Cuts every item at its first U+0003; the part after it in the first item (in list order) that
// holds one is the subtitle file.
QString TakeSubtitleMarker(TMyWideStrings& list);
