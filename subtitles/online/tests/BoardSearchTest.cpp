// The subtitle board: keywords from file names, the result page scraped into rows, the secure
// fetches against a server of the test's own, and archive members extracted by base name.
#include <QDir>
#include <QTemporaryDir>
#include "subtitles/online/CaptionFindThread.h"
#include "subtitles/online/SubtitleArchive.h"
#include "subtitles/online/SubtitleBoard.h"
#include "subtitles/online/tests/OnlineTestSupport.h"

namespace {

TEST(BoardKeywords, CleaningAndTheBackgroundKeyword) {
  // Once the separators are blanks the name reads "the movie 2010 1080p bluray x264". Removing "
  // 1080" joins its "p" to the year, and " bluray" and " x264" then drop out whole.
  EXPECT_EQ(CleanSearchKeyword(QStringLiteral("/m/The.Movie.2010.1080p.BluRay.x264.avi")), QStringLiteral("the movie 2010p"));
  const struct {
    const char* file;
    // The last case has no part longer than four characters, so the whole name is cut to six and
    // keeps its lower case.
    const char* keyword;
  } cases[] = {{"The.Movie.2010.avi", "MOVIE"}, {"/m/Documentary_Part.mkv", "DOCUME"}, {"a-b.avi", "a-b.av"}};
  for (const auto& c : cases) EXPECT_EQ(MakeSearchKeyword(QString::fromLatin1(c.file)), QString::fromLatin1(c.keyword)) << c.file;
}

TEST(BoardRows, PostsNumberTheirFilesAndMirrorLinksPointAtTheBoard) {
  // The first post has a mirror link between two board links, to show that rewriting leaves order
  // and numbering alone. The second post shows the count starting again at 1.
  const QByteArray page = BoardPage({{QStringLiteral("Movie (2010)"),
                                      {"https://board.example/a.smi", "https://mirror.example/b.zip", "https://board.example/c.srt"}},
                                     {QStringLiteral("Other"), {"https://board.example/d.smi"}}});
  const std::vector<TBoardRow> rows =
      ParseBoardRows(QString::fromUtf8(page), QStringLiteral("https://board.example"), QStringLiteral("https://mirror.example"));
  const std::vector<TBoardRow> expected = {{"Movie (2010) [File 1]", "https://board.example/a.smi"},
                                           {"Movie (2010) [File 2]", "https://board.example/b.zip"},
                                           {"Movie (2010) [File 3]", "https://board.example/c.srt"},
                                           {"Other [File 1]", "https://board.example/d.smi"}};
  EXPECT_EQ(rows, expected);
  // Links outside a post, and lines without a closing quote, are no rows.
  EXPECT_TRUE(ParseBoardRows(QStringLiteral("<a href=\"x.smi\">a</a>\n"), QString(), QString()).empty());
  // This time a title is set, so it is the missing end of the link that prevents a row.
  EXPECT_TRUE(ParseBoardRows(QStringLiteral("&sn=off&<b> T</b>\n<a href=\"broken\n"), QString(), QString()).empty());
  // Already set before the call, so the loop ends ahead of the first line even though the page has
  // rows.
  std::atomic<bool> stop{true};
  EXPECT_TRUE(ParseBoardRows(QString::fromUtf8(page), QString(), QString(), &stop).empty());
}

// Adds nothing of its own, but gives these tests a suite name and the settings store that
// OnlineTest creates before each one.
class BoardFetchTest : public OnlineTest {};

TEST_F(BoardFetchTest, TheFirstSamiThatExistsAndOnlySecureTrustedServers) {
  THttpsStandIn server;
  ASSERT_TRUE(server.Ready());
  // The search address is built from this setting, so it must be stored before the first search.
  SetOption("TavrelSearchHost", server.Origin());
  // "/gone.smi" is listed first and never served. The search has to ask for it, fail, and go on to
  // the second link.
  const QString page = QStringLiteral("<a href=\"%1\">파일1</a>\n<a href=\"%2\">파일1</a>\n")
                           .arg(server.Url(QStringLiteral("/gone.smi")), server.Url(QStringLiteral("/found.smi")));
  // The served path must equal BoardSearchPath plus the keyword, character for character.
  server.Serve(QStringLiteral("/zboard/search10.php?kw=DOCUME"), page.toUtf8());
  server.Serve(QStringLiteral("/found.smi"), QByteArrayLiteral("<SAMI>"));
  EXPECT_EQ(FindFirstSubtitleLink(QStringLiteral("DOCUME")), server.Url(QStringLiteral("/found.smi")));
  EXPECT_FALSE(UrlExists(server.Url(QStringLiteral("/gone.smi"))));  // by the status, a 404
  QByteArray bytes;
  EXPECT_TRUE(DownloadUrlToStream(server.Url(QStringLiteral("/found.smi")), bytes));
  EXPECT_EQ(bytes, QByteArrayLiteral("<SAMI>"));
  // Keywords go out UTF-8 and percent-encoded.
  FetchUrlText(BoardSearchUrl(QStringLiteral("영화 a&b")));
  // Each Hangul syllable is three bytes in UTF-8, so two syllables give six escapes; the blank
  // becomes "%20" and the ampersand "%26".
  EXPECT_EQ(server.Requests().back().path, QStringLiteral("/zboard/search10.php?kw=%EC%98%81%ED%99%94%20a%26b"));

  // A redirect to another site is not followed; a plain address is not even asked.
  const std::size_t before = server.Requests().size();
  server.Serve(QStringLiteral("/away"), QByteArray(), 302, QJsonObject{{"Location", "https://localhost:1/x"}});
  EXPECT_TRUE(FetchUrlText(server.Url(QStringLiteral("/away"))).isEmpty());
  EXPECT_TRUE(FetchUrlText(QStringLiteral("http://127.0.0.1:1/x")).isEmpty());
  // The one new request is the one for "/away" itself.
  EXPECT_EQ(server.Requests().size(), before + 1);
}

TEST_F(BoardFetchTest, AServerWhoseCertificateIsNotTrustedGetsNoRequest) {
  // The argument false gives the server a certificate the client does not trust.
  THttpsStandIn server(false);
  ASSERT_TRUE(server.Ready());
  server.Serve(QStringLiteral("/a.smi"), QByteArrayLiteral("x"));
  EXPECT_FALSE(UrlExists(server.Url(QStringLiteral("/a.smi"))));
  // The certificate is checked during the TLS handshake, before the HTTP request would go out, so
  // the server has nothing to record.
  EXPECT_TRUE(server.Requests().empty());
}

TEST(SubtitleArchive, VobSubPairsAndBaseNamesOnly) {
  QTemporaryDir dir;
  // Members are addressed by their position here: 0 is the index, 1 the picture file, 2 a name
  // that climbs out of the folder, 3 a name with a drive and backslashes.
  const QByteArray zip = BuildZip({{"subs/Movie.idx", "# VobSub index\n"}, {"subs/Movie.sub", QByteArray(2048, '\x01')},
                                   {"../escape.smi", "<SAMI>"}, {"C:\\x\\drive.srt", "1"}});
  // BuildZip returns no bytes when its Python script fails; stopping here tells that apart from a
  // failure of the archive class.
  ASSERT_FALSE(zip.isEmpty());
  TSubtitleArchive archive;
  ASSERT_TRUE(archive.Open(zip, false, dir.path()));
  ASSERT_EQ(archive.Members().size(), 4);
  QString partner;
  // The picture file is asked for and the index comes along, although it stands earlier in the
  // list. The "subs/" folder is dropped from both paths.
  const QString sub = archive.Extract(1, dir.path(), &partner);
  EXPECT_EQ(sub, dir.filePath(QStringLiteral("Movie.sub")));
  EXPECT_EQ(partner, dir.filePath(QStringLiteral("Movie.idx")));
  EXPECT_TRUE(QFile::exists(partner));
  // "../escape.smi" lands inside the folder; an existing file is never written over.
  EXPECT_EQ(archive.Extract(2, dir.path(), nullptr), dir.filePath(QStringLiteral("escape.smi")));
  EXPECT_FALSE(QFile::exists(QDir(dir.path()).absoluteFilePath(QStringLiteral("../escape.smi"))));
  // The same member a second time: "escape.smi" exists by now, so creating it fails and the path
  // is empty.
  EXPECT_TRUE(archive.Extract(2, dir.path(), nullptr).isEmpty());
  EXPECT_EQ(archive.Extract(3, dir.path(), nullptr), dir.filePath(QStringLiteral("drive.srt")));
  EXPECT_EQ(SafeMemberName(QStringLiteral("..")), QString());
  // Not an archive, or a truncated one.
  TSubtitleArchive broken;
  EXPECT_FALSE(broken.Open(QByteArrayLiteral("PK\x03\x04garbage"), false, dir.path()));
  // Forty bytes end inside the first member's header, which takes 30 bytes plus a 14-character
  // name. The central directory at the end of the ZIP is gone as well.
  EXPECT_FALSE(broken.Open(zip.left(40), false, dir.path()));
}

}  // namespace
