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

// The dialog names each filter's patterns once, after the description: a description that names
// them itself (the usual form of these filters) does not show them a second time.
TEST(FileDialogFilter, EachFilterShowsItsPatternsOnce) {
  const struct {
    const char* filter;
    const char* shown;
  } cases[] = {
      {"asx files(*.asx)|*.asx|m3u files(*.m3u)|*.m3u|pls files(*.pls)|*.pls|vuv files(*.vuv;*.vpl)|*.vuv;*.vpl",
       "asx files (*.asx);;m3u files (*.m3u);;pls files (*.pls);;vuv files (*.vuv *.vpl)"},
      {"Subtitle(*.srt, *.smi)|*.srt;*.smi", "Subtitle (*.srt *.smi)"},    // other separators
      {"All Files (*.*)|*.*", "All Files (*.*)"},                           // a blank before them
      {"DirectShow Filters(*.AX)|*.ax", "DirectShow Filters (*.ax)"},       // in other case
      {"all|*.*", "all (*.*)"},                                             // not named
      {"*.srt|*.srt", "*.srt"},                                             // the description is the patterns
      {"Pictures (JPEG)|*.jpg;*.jpeg", "Pictures (JPEG) (*.jpg *.jpeg)"},  // parentheses that name no patterns
  };
  for (const auto& c : cases) EXPECT_EQ(QtFileFilter(QString::fromLatin1(c.filter)).toStdString(), c.shown) << c.filter;
}
