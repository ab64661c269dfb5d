// The save dialog's answer: a name chosen without an extension takes the one its filter shows.
#include <gtest/gtest.h>
#include "platform/vcl/OpenDialog.h"

TEST(SaveDialog, ANameWithoutAnExtensionTakesTheChosenFilters) {
  const QString filter = QStringLiteral("a files(*.a)|*.a|own(*.own;*.old)|*.own;*.old|all|*.*");
  struct TCase {
    const char* defaultExt;
    int index;
    const char* chosen;
    const char* answer;
  } cases[] = {
      {"own", 1, "/l/x", "/l/x.a"},      // the filter's own extension
      {"own", 2, "/l/x", "/l/x.own"},    // the default, where the filter offers it
      {"old", 2, "/l/x", "/l/x.old"},
      {"new", 2, "/l/x", "/l/x.own"},    // else the filter's first
      {"own", 3, "/l/x", "/l/x.own"},    // a filter of every file names none
      {"own", 2, "/l/x.m3u", "/l/x.m3u"},  // a name with one keeps it
      {"", 1, "/l/x", "/l/x"},           // no default: the name as chosen
  };
  for (const TCase& c : cases) {
    TSaveDialog dialog;
    dialog.Filter = filter;
    dialog.DefaultExt = QString::fromLatin1(c.defaultExt);
    TSaveDialog::SetHandler([&](TSaveDialog& d) {
      d.FilterIndex = c.index;
      d.FileName = QString::fromLatin1(c.chosen);
      return true;
    });
    ASSERT_TRUE(dialog.Execute(nullptr));
    EXPECT_EQ(dialog.FileName, QString::fromLatin1(c.answer)) << c.defaultExt << " " << c.index << " " << c.chosen;
  }
  TSaveDialog::SetHandler(nullptr);
}
