// A swallowed exception leaves a warning under "rerudoza.errors" that names where it was caught
// and why, and Guarded swallows what its work throws.
#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QString>
#include <stdexcept>
#include <vector>
#include "foundation/utils/CaughtErrors.h"

namespace {

struct TLogged {
  QtMsgType type;
  QString category, text;
};
// Qt takes the message handler as a plain function pointer, which cannot carry captures, so the
// records go to a global.
std::vector<TLogged> gLogged;

void record(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  gLogged.push_back({type, QString::fromLatin1(context.category), text});
}

}  // namespace

TEST(CaughtErrors, TheLogSaysWhereAndWhy) {
  gLogged.clear();
  const QtMessageHandler before = qInstallMessageHandler(record);
  try {
    throw std::runtime_error("disk gone");
  } catch (...) {
    LogCaughtException("void TMainForm::SaveBookmarks()", "close");
  }
  try {
    // An int has no what(), which exercises the fallback text.
    throw 42;
  } catch (...) {
    // Without a step the colon and the step name drop out of the line.
    LogCaughtException("void TMainForm::Tick()");
  }
  bool ran = false;
  Guarded("void TMainForm::Close()", [&] {
    ran = true;
    throw std::logic_error("no graph");
  });
  // The old handler returns before the checks, so a failing one cannot leave the recorder
  // installed.
  qInstallMessageHandler(before);
  EXPECT_TRUE(ran);
  // Stops the test here on a wrong count, since the lines below index three records.
  ASSERT_EQ(gLogged.size(), 3u);
  for (const TLogged& l : gLogged) {
    EXPECT_EQ(l.type, QtWarningMsg);
    EXPECT_EQ(l.category, QStringLiteral("rerudoza.errors"));
  }
  EXPECT_EQ(gLogged[0].text, QStringLiteral("void TMainForm::SaveBookmarks(): close failed: disk gone"));
  EXPECT_EQ(gLogged[1].text, QStringLiteral("void TMainForm::Tick() failed: not a standard exception"));
  EXPECT_EQ(gLogged[2].text, QStringLiteral("void TMainForm::Close() failed: no graph"));
}
