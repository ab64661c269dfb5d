#pragma once
// What the tests that start the program share.
#include <QProcessEnvironment>
#include <QThread>
#include <cstring>
#include "foundation/startup/tests/StartupTestSupport.h"
#include "platform/win32/Handle.h"
#include "platform/win32/SharedMemory.h"
#include "platform/win32/messages/WindowMessages.h"

// The environment of a started program, with the player's log on standard error.
inline QProcessEnvironment LoggingProgramEnvironment() {
  QProcessEnvironment env = startup_test::ProgramEnvironment();
  env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("rerudoza.*=true"));
  return env;
}

// The first instance's application window once it is published under the identity and
// answers; nullptr after 15 s.
inline HWND WaitForFirstInstance(const QString& identity) {
  for (int i = 0; i < 150; ++i) {
    if (HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, identity)) {
      const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 12);
      DWORD slot = 0;
      if (view) std::memcpy(&slot, view, 4);
      if (view) UnmapViewOfFile(view);
      CloseHandle(mapping);
      if (slot && IsWindow(WindowFromValue(slot))) return WindowFromValue(slot);
    }
    QThread::msleep(100);
  }
  return nullptr;
}
