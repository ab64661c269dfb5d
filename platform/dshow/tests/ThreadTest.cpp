/*
 * Checks that a worker thread answers requests one at a time, and that events and the re-entrant
 * lock keep their state rules.
 */
#include <gtest/gtest.h>

#include <vector>
#include "platform/dshow/BCSync.h"

namespace {
// Echoes each request number back, plus 100; request 0 ends the thread.
class Echo final : public TBCAMThread {
 public:
  ~Echo() override {
    if (ThreadExists()) {
      // The worker sits in GetRequest, so request 0 must end its loop before Close can finish. A
      // test that closed the thread itself skips this.
      CallWorker(0);
      Close();
    }
  }
  std::vector<DWORD> seen;

 protected:
  DWORD ThreadProc() override {
    for (;;) {
      DWORD r = GetRequest();
      seen.push_back(r);
      Reply(r + 100);
      if (r == 0) return 0;
    }
  }
};
}  // namespace

TEST(DShowThread, CallWorkerWaitsForTheReply) {
  Echo t;
  EXPECT_EQ(t.CallWorker(7), DWORD(E_FAIL));  // no thread yet
  ASSERT_TRUE(t.Create());
  EXPECT_FALSE(t.Create());
  for (DWORD r : {2u, 3u, 5u}) EXPECT_EQ(t.CallWorker(r), r + 100);
  EXPECT_EQ(t.CallWorker(0), 100u);
  t.Close();
  EXPECT_FALSE(t.ThreadExists());
  EXPECT_EQ(t.seen, (std::vector<DWORD>{2, 3, 5, 0}));
}

TEST(DShowThread, EventsManualAndAuto) {
  TBCAMEvent manual(true), automatic(false);
  EXPECT_FALSE(manual.Check());
  manual.Set();
  EXPECT_TRUE(manual.Check());
  EXPECT_TRUE(manual.Wait(0));
  manual.Reset();
  EXPECT_FALSE(manual.Wait(0));
  automatic.Set();
  EXPECT_TRUE(automatic.Wait(0));
  // The wait before consumed the signal; a manual event stays set until Reset.
  EXPECT_FALSE(automatic.Wait(0));

  TBCCritSec cs;
  {
    TBCAutoLock a(&cs);
    TBCAutoLock b(&cs);  // re-entrant
    EXPECT_TRUE(cs.TryLock());
    cs.Unlock();
  }
}
