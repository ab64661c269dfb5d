// The gate over opens and teardowns: what waits, in which order, and when the window is woken.
#include <gtest/gtest.h>
#include <QStringList>
#include "platform/win32/messages/WindowMessages.h"
#include "player/session/MediaGate.h"

namespace {

bool wokenOnce() {
  MSG m;
  bool woken = false;
  while (PeekMessage(&m, nullptr, MsgRunDeferredCommands, MsgRunDeferredCommands, PM_REMOVE)) woken = true;
  return woken;
}

TEST(MediaGate, WaitingOpensMergeIntoTheLastAndRunAfterTheOutermostScope) {
  TMediaGate gate;
  QStringList ran;
  wokenOnce();
  {
    TMediaGate::TScope open(gate, nullptr);
    {
      TMediaGate::TScope teardown(gate, nullptr);
      gate.DeferOpen(QStringLiteral("a.mp4"), [&] { ran << QStringLiteral("open a"); });
      gate.Defer([&] { ran << QStringLiteral("command"); });
      gate.DeferOpen(QStringLiteral("b.mp4"), [&] { ran << QStringLiteral("open b"); });
      gate.DeferOpen(QStringLiteral("c.mp4"), [&] { ran << QStringLiteral("open c"); });
      EXPECT_EQ(gate.PendingOpen(), QStringLiteral("c.mp4"));
    }
    // The inner scope's end wakes nobody: the open is still under way, and nothing is handed out.
    EXPECT_FALSE(wokenOnce());
    bool closing = true;
    EXPECT_TRUE(gate.TakeWaiting(closing).empty());
    EXPECT_FALSE(closing);
  }
  EXPECT_TRUE(wokenOnce());
  bool closing = true;
  for (TMediaGate::TDeferred& d : gate.TakeWaiting(closing)) d.run();
  EXPECT_FALSE(closing);
  EXPECT_EQ(ran, QStringList({QStringLiteral("open a"), QStringLiteral("command"), QStringLiteral("open c")}));
  EXPECT_TRUE(gate.PendingOpen().isEmpty());
}

TEST(MediaGate, AClosePendingDropsWhatWaited) {
  TMediaGate gate;
  wokenOnce();
  {
    TMediaGate::TScope open(gate, nullptr);
    gate.Defer([] { FAIL() << "ran after the close"; });
    gate.CloseAfter = true;
  }
  EXPECT_TRUE(wokenOnce());
  bool closing = false;
  EXPECT_TRUE(gate.TakeWaiting(closing).empty());
  EXPECT_TRUE(closing);
  EXPECT_FALSE(gate.CloseAfter);
  // Nothing waits any more: a later scope wakes nobody.
  { TMediaGate::TScope again(gate, nullptr); }
  EXPECT_FALSE(wokenOnce());
}

}  // namespace
