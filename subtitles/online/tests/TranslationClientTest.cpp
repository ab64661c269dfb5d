// The translation client against a service of the test's own: the upload's form and checksum,
// the status, the download, and the failures.
#include <QCryptographicHash>
#include <QRegularExpression>
#include "subtitles/online/ZSubtitle.h"
#include "subtitles/online/tests/OnlineTestSupport.h"

namespace {

// Each test gets a fresh folder, server and client, with a source file written and the client
// filled in ready to upload. A test only has to serve the answers it needs.
class TranslationClientTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    ASSERT_TRUE(Server.Ready());
    Source = Dir.filePath(QStringLiteral("movie.smi"));
    QFile f(Source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<SAMI><BODY><SYNC Start=1000><P Class=KRCC>안녕</BODY></SAMI>");
    f.close();
    // The extra slash makes SetServer prove that it chops it; otherwise the request paths would
    // hold "//" and not match the served ones.
    Client.SetServer(Server.Origin() + u'/');
    Client.SourceFileName = Source;
    Client.SourceLang = QStringLiteral("ko");
    Client.TargetLang = QStringLiteral("en");
    // A fixed clock makes timestamp and checksum predictable. Seven milliseconds show the padding
    // to three digits.
    Client.Now = [] { return QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59, 7)); };
  }
  // The form's fields in order, as name=value (a file as name:filename).
  static QStringList Fields(const THttpsRequest& r) {
    QStringList out;
    // Group 1 is the field's name, group 2 the file name if there is one, and group 3 the first
    // line of the value. The middle of the pattern runs over the part's remaining headers up to
    // the blank line that ends them.
    static const QRegularExpression part(QStringLiteral("name=\"([^\"]+)\"(?:; filename=\"([^\"]+)\")?[^\\r]*\\r\\n(?:[^\\r]+\\r\\n)*\\r\\n([^\\r]*)"));
    for (auto m = part.globalMatch(QString::fromUtf8(r.body)); m.hasNext();) {
      const QRegularExpressionMatch f = m.next();
      // A file part is shown by its name rather than its content, so the source comes out as
      // "file:movie.smi".
      out << (f.captured(2).isEmpty() ? f.captured(1) + u'=' + f.captured(3) : f.captured(1) + u':' + f.captured(2));
    }
    return out;
  }
  QTemporaryDir Dir;
  THttpsStandIn Server;
  TZSubtitle Client;
  QString Source;
};

TEST_F(TranslationClientTest, UploadStatusAndDownload) {
  Server.Serve(QStringLiteral("/subtitle/upload"), QByteArrayLiteral("{\"ticket\":\"T42\"}"));
  // The capital letter is deliberate input for the client's lower-casing of the status.
  Server.Serve(QStringLiteral("/subtitle/query/T42"), QByteArrayLiteral("{\"status\":\"Processing\"}"));
  ASSERT_TRUE(Client.UploadSubtitle()) << Client.LastErrorMessage.toStdString();
  EXPECT_TRUE(Client.FIsProcessing);
  EXPECT_FALSE(Client.UploadSubtitle());  // one job at a time

  // The refused second upload sent nothing, so the first request is the only upload on record.
  const THttpsRequest upload = Server.Requests().front();
  EXPECT_EQ(upload.method, QStringLiteral("POST"));
  // Only the beginning is compared, because the boundary text after it is chosen by the client.
  EXPECT_TRUE(upload.headers["content-type"].toString().startsWith(QStringLiteral("multipart/form-data; boundary=")));
  EXPECT_EQ(upload.headers["user-agent"].toString(), QStringLiteral("Mozilla/5.0 (compatible; MSIE 10.0; Windows NT 6.1; Trident/6.0)"));
  const QString timestamp = QStringLiteral("1706745599007");  // the local reading taken as UTC, then the milliseconds
  QFile f(Source);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Hashing the joined bytes in one go gives the same digest as the client's two addData calls.
  const QString checkkey =
      QString::fromLatin1(QCryptographicHash::hash(f.readAll() + timestamp.toUtf8(), QCryptographicHash::Sha256).toHex());
  EXPECT_EQ(Client.HashKey(), checkkey);
  // The order is checked along with the values. VideoTag was never set, yet its field is sent
  // empty, and the file carries its base name without the folder.
  EXPECT_EQ(Fields(upload), (QStringList{"source=ko", "target=en", "timestamp=" + timestamp, "checkkey=" + checkkey,
                                          "videotag=", "file:movie.smi"}));
  EXPECT_TRUE(upload.body.contains("Content-Transfer-Encoding: 8bit"));
  EXPECT_TRUE(upload.body.contains("Content-Type: application/octet-stream"));

  TZSubStats stats = TZSubStats::zssUnknown;
  ASSERT_TRUE(Client.ConfirmProcess(stats));
  EXPECT_EQ(stats, TZSubStats::zssProcessing);
  // The same address now gives another answer, as it would once the job is done.
  Server.Serve(QStringLiteral("/subtitle/query/T42"), QByteArrayLiteral("{\"status\":\"completed\"}"));
  ASSERT_TRUE(Client.ConfirmProcess(stats));
  EXPECT_EQ(stats, TZSubStats::zssCompleted);
  Server.Serve(QStringLiteral("/subtitle/download/T42"), QByteArrayLiteral("1\r\n00:00:01,000 --> 00:00:02,000\r\nHello\r\n"));
  Client.TargetFileName = Dir.filePath(QStringLiteral("movie.smi_en.srt"));
  ASSERT_TRUE(Client.DownloadSubtitle());
  // The download has ended the job, so the client would accept a new upload.
  EXPECT_FALSE(Client.FIsProcessing);
  QFile result(Client.TargetFileName);
  ASSERT_TRUE(result.open(QIODevice::ReadOnly));
  EXPECT_TRUE(result.readAll().contains("Hello"));
}

TEST_F(TranslationClientTest, FailuresEndTheJob) {
  // The service's own error text, non-ASCII as "?".
  Server.Serve(QStringLiteral("/subtitle/upload"), QStringLiteral("{\"error\":\"파일 bad\"}").toUtf8());
  EXPECT_FALSE(Client.UploadSubtitle());
  // Two Hangul syllables give two question marks; the blank and the ASCII letters pass unchanged.
  EXPECT_EQ(Client.LastErrorMessage, QStringLiteral("?? bad"));
  Server.Serve(QStringLiteral("/subtitle/upload"), QByteArrayLiteral("{}"));
  // A second upload is possible at once, because the failed one never set FIsProcessing. With
  // neither ticket nor error in the answer, the general message appears.
  EXPECT_FALSE(Client.UploadSubtitle());
  EXPECT_EQ(Client.LastErrorMessage, QStringLiteral("Upload Process : Unknown Error"));

  // "failed" is an unknown status: the job ends, without a message.
  Server.Serve(QStringLiteral("/subtitle/upload"), QByteArrayLiteral("{\"ticket\":\"T7\"}"));
  Server.Serve(QStringLiteral("/subtitle/query/T7"), QByteArrayLiteral("{\"status\":\"failed\"}"));
  ASSERT_TRUE(Client.UploadSubtitle());
  // Starts as processing, so the unknown status seen below must have been written by the call.
  TZSubStats stats = TZSubStats::zssProcessing;
  // True means that a status was read, not that the job went well.
  EXPECT_TRUE(Client.ConfirmProcess(stats));
  EXPECT_EQ(stats, TZSubStats::zssUnknown);
  EXPECT_FALSE(Client.FIsProcessing);
  EXPECT_TRUE(Client.LastErrorMessage.isEmpty());
  // The job has ended, so this call is stopped by the check at its start and leaves the matching
  // message.
  EXPECT_FALSE(Client.ConfirmProcess(stats));
  EXPECT_EQ(Client.LastErrorMessage, QStringLiteral("Confirm Process : Not processing start or Input Data Empty"));

  // A download that fails leaves no file.
  ASSERT_TRUE(Client.UploadSubtitle());
  Client.TargetFileName = Dir.filePath(QStringLiteral("out.srt"));
  // Nothing is served under "/subtitle/download/T7", so the request itself fails.
  EXPECT_FALSE(Client.DownloadSubtitle());
  EXPECT_FALSE(QFile::exists(Client.TargetFileName));
  EXPECT_EQ(Client.LastErrorMessage, QStringLiteral("Download Process : Network Unknown or Server refused or Invalid URL Address"));

  // No server set, or a plain address: nothing is sent.
  const std::size_t sent = Server.Requests().size();
  // All fields but the server are filled in, which leaves the empty address as the reason for the
  // refusal.
  TZSubtitle none;
  none.SourceFileName = Source;
  none.SourceLang = QStringLiteral("ko");
  none.TargetLang = QStringLiteral("en");
  EXPECT_FALSE(none.UploadSubtitle());
  EXPECT_EQ(none.LastErrorMessage, QStringLiteral("Upload Process : Processing or Input Data Empty"));
  // Host and port are those of the running server, so the scheme is what differs from an address
  // that works.
  none.SetServer(QStringLiteral("http://127.0.0.1:%1").arg(QUrl(Server.Origin()).port()));
  EXPECT_FALSE(none.UploadSubtitle());
  EXPECT_EQ(Server.Requests().size(), sent);
}

}  // namespace
