// The default-applications file: one type's line changed, every other line kept.
#include <gtest/gtest.h>
#include "integration/MimeAppsList.h"

// The same type stands in three groups here, so a reader or writer that ignores group headers
// would pick up other.desktop or bad.desktop.
TEST(MimeAppsList, ChangesOnlyTheDefaultsItIsGiven) {
  const QString before = QStringLiteral(
      "# mine\n[Added Associations]\nvideo/mp4=other.desktop;\n\n[Default Applications]\nvideo/mp4=vlc.desktop;mpv.desktop;\n"
      "text/plain=gedit.desktop\n\n[Removed Associations]\nvideo/mp4=bad.desktop;\n");
  // Of the list vlc.desktop;mpv.desktop the first entry is the answer.
  EXPECT_EQ(MimeDefaultOf(before, QStringLiteral("video/mp4")), QStringLiteral("vlc.desktop"));
  EXPECT_EQ(MimeDefaultOf(before, QStringLiteral("audio/flac")), QString());
  const QString after = SetMimeDefaults(before, {{QStringLiteral("video/mp4"), QStringLiteral("rerudoza.desktop")},
                                                 {QStringLiteral("audio/flac"), QStringLiteral("rerudoza.desktop")}});
  // The existing line is replaced in place and its whole list goes, mpv.desktop included. The new
  // type is added at the end of the group, after the blank line that used to precede the next
  // header.
  EXPECT_EQ(after, QStringLiteral("# mine\n[Added Associations]\nvideo/mp4=other.desktop;\n\n[Default Applications]\n"
                                  "video/mp4=rerudoza.desktop;\ntext/plain=gedit.desktop\n\naudio/flac=rerudoza.desktop;\n"
                                  "[Removed Associations]\nvideo/mp4=bad.desktop;\n"));
  EXPECT_EQ(MimeDefaultOf(after, QStringLiteral("audio/flac")), QStringLiteral("rerudoza.desktop"));
  // An empty application takes the line away.
  const QString removed = SetMimeDefaults(after, {{QStringLiteral("video/mp4"), QString()}});
  // Removal stays inside the defaults group: the line for the same type under Added Associations
  // must survive.
  EXPECT_FALSE(removed.contains(QStringLiteral("video/mp4=rerudoza")));
  EXPECT_TRUE(removed.contains(QStringLiteral("video/mp4=other.desktop;")));
}

TEST(MimeAppsList, StartsTheGroupWhenTheFileHasNone) {
  struct {
    const char* before;
    const char* after;
  } cases[] = {
      {"", "[Default Applications]\nvideo/mp4=rerudoza.desktop;\n"},
      {"[Added Associations]\nx/y=a.desktop;", "[Added Associations]\nx/y=a.desktop;\n\n[Default Applications]\nvideo/mp4=rerudoza.desktop;\n"},
  };
  // The second case lacks a final newline, so the last line has to be ended before the new group
  // starts.
  for (const auto& c : cases)
    EXPECT_EQ(SetMimeDefaults(QString::fromLatin1(c.before), {{QStringLiteral("video/mp4"), QStringLiteral("rerudoza.desktop")}}),
              QString::fromLatin1(c.after))
        << c.before;
  // Removing from empty text must not leave a bare group header behind.
  EXPECT_EQ(SetMimeDefaults(QString(), {{QStringLiteral("video/mp4"), QString()}}), QString());
}
