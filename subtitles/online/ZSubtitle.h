#pragma once
// The client of the subtitle translation service: a SubRip or SAMI file uploaded with its
// languages and a checksum gives a ticket; the ticket's status is asked for; the translation is
// downloaded. The requests run on the calling thread.
#include <QDateTime>
#include <functional>
#include <QString>
#include "platform/net/HttpClient.h"

enum class TZSubStats { zssProcessing, zssCompleted, zssUnknown };

class TZSubtitle {
 public:
  TZSubtitle();
  // The service's three addresses under its base.
  void SetServer(const QString& base);
  bool UploadSubtitle();
  bool ConfirmProcess(TZSubStats& AStats);
  bool DownloadSubtitle();

  QString SourceLang, TargetLang, SourceFileName, TargetFileName, VideoTag;
  QString UploadURL, ConfirmURL, DownloadURL;
  QString LastErrorMessage;
  bool FIsProcessing = false;
  QString HashKey() const { return FHashKey; }
  QString Ticket() const { return FTicketStr; }
  // The clock the timestamp is read from (tests set it).
  std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

 private:
  THttpClient FIdHttp;
  QString FHashKey, FTicketStr;
};

// Whole seconds from 1970 to the local reading taken as if it were UTC, then "zzz".
QString TranslationTimestamp(const QDateTime& local);
// A JSON answer turned to ASCII ("?" for other characters): the string value of name, or empty
// and false.
bool JsonAnswerString(const QByteArray& answer, const char* name, QString& value);
