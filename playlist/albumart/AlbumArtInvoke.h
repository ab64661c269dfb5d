#pragma once
// The call texts the player sends to the album movie, and the argument of the movie's calls.
#include <QByteArray>
#include <QString>

QString GetInvokeInitialize(const QString& albumName);
QString GetInvokeLoadingProgress(const QString& fileName, int totalCount, int currentCount, int percent);
QString GetInvokeCancelLoad();
QString GetInvokeLoadingPage();
QString GetInvokeSearchReadyFinish();
QString GetInvokeSearchCancelFinish();
QString GetInvokeSearchFinish(const QString& keyword);
// The text of the call's arguments/string element, with %uXXXX, %XX and "+" decoded.
QString ParseInvokeArgument(const QByteArray& call);

// Text for an XML attribute or element (& < > " escaped); and back.
QString XmlEscaped(const QString& text);
QString XmlUnescaped(const QString& text);
