#pragma once
// URL helpers: file name of a URL, Nullsoft streaming URLs, the Windows Media URL test and the
// stream map of an online-video page.
#include <QByteArray>
#include <QString>

QString ExtractUrlFileName(const QString& pathOrUrl);
// A URL without the user name and password before its host; other text unchanged.
QString StripUrlUserInfo(const QString& source);
QString NormalizeShoutcastUrl(const QString& url);
bool IsWindowsMediaUrl(const QString& urlOrFile);
// Whether a name with a scheme names something on the network (http, ftp, mms, rtsp ...), not
// a local archive member, disc, track or file.
bool IsNetworkAddress(const QString& name);
void DecodeOnlineVideoStreamMap(const QByteArray& data, const QString& preferred, QString& url);
