/*
 * Puts a procedure in front of the application window's own and turns what later starts send into
 * calls on the start-up windows. Install swaps in a thunk bound to this object, so the object must
 * outlive it; the destructor calls Restore for that reason. WndProc lets the old procedure answer
 * first and acts on the message only while a main form exists. Hand-over text is split into names,
 * unescaped, and then run as arguments, queued or played.
 */
#include "foundation/startup/MessageClass.h"
#include <algorithm>
#include "foundation/options/FolderFiles.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/startup/Bootstrap.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win32/messages/WndProcThunk.h"

void ParseCountedList(const QString& text, TMyWideStrings& list) {
  // Walks the text once; a long payload of tiny records must not cost quadratic time.
  qsizetype pos = 0;
  while (pos < text.size()) {
    const qsizetype colon = text.indexOf(u':', pos);
    if (colon < 0) break;
    // In "5:a.mkv|5:b.mkv" the first length is 5 and its text starts at 2, so the next record
    // starts at 2 + 5 + 1 = 8. A length that is not a number reads as 0 and ends the parse.
    const int count = StrToIntDef(QStringView(text).mid(pos, colon - pos), 0);
    pos = colon + 1;
    if (count < 1) break;
    list.Add(text.mid(pos, count));
    // The count is widened before the addition, so one near the int maximum cannot overflow int. A
    // length past the end yields a shorter last item and stops the loop.
    pos = qMin(text.size(), pos + qsizetype(count) + 1);
  }
}

QString TakeSubtitleMarker(TMyWideStrings& list) {
  QString subtitle;
  bool found = false;
  for (int i = 0; i < list.GetCount(); ++i) {
    const QString item = list.Get(i);
    const int marker = item.indexOf(QChar(0x0003));
    if (marker < 0) continue;
    // The flag, not the text, marks the first hit: an empty subtitle there still wins over later
    // ones, whose items are cut all the same.
    if (!found) subtitle = item.mid(marker + 1);
    found = true;
    list.Put(i, item.left(marker));
  }
  return subtitle;
}

TMessageClass::~TMessageClass() { Restore(); }

void TMessageClass::Install() {
  // A second Install would save the thunk as the old procedure, and WndProc would then call itself
  // without end.
  if (FNewMsgProc) return;
  WNDPROC thunk = MakeWndProcThunk([this](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
    TMessage message{msg, wParam, lParam, 0};
    WndProc(message);
    return message.Result;
  });
  if (!thunk) return;
  FNewMsgProc = reinterpret_cast<void*>(thunk);
  FOldMsgProc = reinterpret_cast<void*>(
      SetWindowLongPtr(FAppWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FNewMsgProc)));
}

void TMessageClass::Restore() {
  if (!FNewMsgProc) return;
  SetWindowLongPtr(FAppWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FOldMsgProc));
  FreeWndProcThunk(reinterpret_cast<WNDPROC>(FNewMsgProc));
  // A null pointer marks the window as restored, so the explicit call followed by the destructor
  // frees the thunk once.
  FNewMsgProc = nullptr;
}

void TMessageClass::WndProc(TMessage& Message) {
  Message.Result = CallWindowProc(reinterpret_cast<WNDPROC>(FOldMsgProc), FAppWindow, Message.Msg, Message.WParam,
                                  Message.LParam);
  // Tested after the old procedure, because a WM_CLOSE handled there may have closed the main
  // form.
  if (!FWindows.MainFormExists()) return;
  switch (Message.Msg) {
    case WM_COPYDATA:
      if (Message.LParam) handleCopyData(*reinterpret_cast<const COPYDATASTRUCT*>(Message.LParam));
      break;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of this parameter itself, so they are masked off before
      // comparing.
      if ((Message.WParam & 0xFFF0) == SC_MINIMIZE) FWindows.MinToTrayProc();
      break;
    case WM_SINGLE_INSTANCE:
      FWindows.SingleInstance();
      break;
  }
}

void TMessageClass::handleCopyData(const COPYDATASTRUCT& data) {
  // The size is in bytes, so 10 bytes make 5 characters. The constructor copies them, since the
  // sender's buffer is valid only during the message.
  const QString text = data.lpData ? QString(static_cast<const QChar*>(data.lpData), data.cbData / 2) : QString();
  if (data.dwData == HandOverCountedList) {
    TMyWideStrings list;
    ParseCountedList(text, list);
    FWindows.PlayFileList(list, list.GetCount() > 0 ? list.Get(0) : QString());
    return;
  }
  if (data.dwData != HandOverPlay && data.dwData != HandOverQueue) return;
  TMyWideStrings list;
  list.SetText(text);
  if (list.GetCount() == 0) return;
  const bool queue = data.dwData == HandOverQueue || IsEnqueueToList;
  // Switches keep their order with the words they take.
  QStringList args;
  for (int i = 0; i < list.GetCount(); ++i) args << UnescapeHandOverName(list.Get(i));
  // One switch is enough to send the whole list on unsorted; sorting would part a switch from its
  // word.
  if (std::any_of(args.begin(), args.end(), IsCommandLineSwitch)) {
    FWindows.RunArguments(args, queue);
    return;
  }
  list.SortFileList(0);
  // Runs after the sort, so the first marked item in the sorted order supplies the subtitle.
  const QString subtitle = UnescapeHandOverName(TakeSubtitleMarker(list));
  for (int i = 0; i < list.GetCount(); ++i) list.Put(i, UnescapeHandOverName(list.Get(i)));
  const QString first = list.Get(0);  // the file to play, before the folder's files join the list
  if (OpenWithFileMode > 0) AddFolderFiles(list, OpenWithFileMode == 2);
  if (queue)
    FWindows.ListToList(list, true);
  else
    FWindows.PlayFileList(list, first);
  if (!subtitle.isEmpty()) FWindows.ReOpenSubtitle(subtitle, nullptr, 0, -1, true, true);
}
