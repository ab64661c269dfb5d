// zuvmsg [--identity NAME] WPARAM LPARAM: sends the command message to the running player through
// WM_COPYDATA 22000 and prints its answer. zuvmsg [--identity NAME] --command N posts WM_COMMAND N
// (the remote-control ids) instead. Numbers are decimal or 0x hexadecimal. Exit 1 when no player
// runs (or it does not answer), 2 for wrong arguments.
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include "foundation/settings/ZuvRegistry.h"
#include "foundation/startup/Bootstrap.h"
#include "foundation/startup/SharedMem.h"
#include "platform/win32/messages/WindowMessages.h"

namespace {

bool ParseNumber(const QString& text, std::int32_t& value) {
  bool ok = false;
  const QString t = text.trimmed();
  const qlonglong v = t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive) ? t.mid(2).toLongLong(&ok, 16) : t.toLongLong(&ok, 10);
  if (!ok || v < INT32_MIN || v > 0xFFFFFFFFLL) return false;
  value = std::int32_t(std::uint32_t(v));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  QString identity;
  if (args.size() >= 2 && args[0] == QStringLiteral("--identity")) {
    identity = args[1];
    args = args.mid(2);
  }
  std::int32_t values[2];
  const bool command = args.size() == 2 && args[0] == QStringLiteral("--command");
  if (args.size() != 2 || (command ? !ParseNumber(args[1], values[0])
                                   : !ParseNumber(args[0], values[0]) || !ParseNumber(args[1], values[1]))) {
    std::fprintf(stderr, "usage: zuvmsg [--identity NAME] WPARAM LPARAM | --command N\n");
    return 2;
  }
  if (identity.isEmpty()) {
    LoadBootstrapSettings();
    identity = SettingsIdentityKey;
  }
  if (!InitialiseWindowMessages()) {
    std::fprintf(stderr, "zuvmsg: the message layer cannot start\n");
    return 1;
  }
  const DWORD window = RunningInstanceMainWindow(identity);
  const HWND target = WindowFromValue(window);
  if (window == 0 || !IsWindow(target)) {
    std::fprintf(stderr, "zuvmsg: no player is running\n");
    FinaliseWindowMessages();
    return 1;
  }
  if (command) {
    const BOOL posted = PostMessage(target, WM_COMMAND, WPARAM(std::uint32_t(values[0])), 0);
    FinaliseWindowMessages();
    if (!posted) std::fprintf(stderr, "zuvmsg: the player did not take the command\n");
    return posted ? 0 : 1;
  }
  COPYDATASTRUCT data{22000, sizeof values, values};
  SetLastError(0);
  const LRESULT result = SendMessage(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  const DWORD error = GetLastError();
  FinaliseWindowMessages();
  if (error != 0) {
    std::fprintf(stderr, "zuvmsg: the player did not answer (%u)\n", unsigned(error));
    return 1;
  }
  std::printf("%lld\n", static_cast<long long>(std::int32_t(result)));
  return 0;
}
