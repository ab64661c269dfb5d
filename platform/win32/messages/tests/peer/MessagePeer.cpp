// The second process of the window-message tests.
//   serve                     prints "window <handle> message <TaskbarCreated id>", then serves
//   send <handle> <code> <text>  sends WM_COPYDATA, prints "result <n> error <e>"
#include <unistd.h>

#include <QCoreApplication>
#include <QString>
#include <cstdio>
#include "platform/win32/messages/WindowMessages.h"
#include "platform/win32/messages/tests/peer/PeerMessages.h"

namespace {

LRESULT ServeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COPYDATA: {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      const QString text(static_cast<const QChar*>(data->lpData), data->cbData / 2);
      return static_cast<LRESULT>(data->dwData) * 1000 + text.size();
    }
    case kAdd:
      return static_cast<LRESULT>(wParam) + lParam;
    case kHang:
      for (;;) pause();
    case kEcho:
      PostMessage(reinterpret_cast<HWND>(wParam), kEchoReply, static_cast<WPARAM>(lParam), 0);
      return 0;
    case kCallBack:  // asks the sender's window before answering
      return SendMessage(reinterpret_cast<HWND>(wParam), kAdd, static_cast<WPARAM>(lParam), 1) + 1;
    case WM_DESTROY:
      QCoreApplication::quit();
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() >= 2 && args[1] == "serve") {
    if (!InitialiseWindowMessages()) return 2;
    HWND window = CreateMessageWindow(ServeProc);
    std::printf("window %u message %u\n", WindowValue(window),
                RegisterWindowMessage(QStringLiteral("TaskbarCreated")));
    std::fflush(stdout);
    const int code = app.exec();
    FinaliseWindowMessages();
    return code;
  }
  if (args.size() >= 5 && args[1] == "send") {
    const QString text = args[4];
    COPYDATASTRUCT data{args[3].toULongLong(), static_cast<DWORD>(text.size() * 2),
                        const_cast<QChar*>(text.constData())};
    SetLastError(0);
    const LRESULT result = SendMessage(WindowFromValue(args[2].toUInt()), WM_COPYDATA, 0,
                                       reinterpret_cast<LPARAM>(&data));
    std::printf("result %lld error %u\n", static_cast<long long>(result), GetLastError());
    return 0;
  }
  return 1;
}
