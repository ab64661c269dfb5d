/*
 * Registers, for font families named by Windows programs, the families Qt tries in list order when
 * the named one is missing, so it matters only for text whose font is resolved afterwards.
 */
#include "platform/vcl/FontSubstitutes.h"
#include <QFont>
#include <QStringList>

void InstallFontSubstitutes() {
  const QStringList korean = {QStringLiteral("NanumGothic"), QStringLiteral("NanumBarunGothic"), QStringLiteral("DejaVu Sans")};
  for (const char16_t* name : {u"굴림", u"굴림체", u"돋움", u"돋움체", u"바탕", u"맑은 고딕", u"Gulim", u"GulimChe", u"Dotum",
                               u"Batang", u"Malgun Gothic"})
    QFont::insertSubstitutions(QString::fromUtf16(name), korean);
  const QStringList latin = {QStringLiteral("DejaVu Sans"), QStringLiteral("NanumGothic")};
  for (const char* name : {"tahoma", "Tahoma", "Arial", "Verdana", "Segoe UI", "MS Sans Serif"})
    QFont::insertSubstitutions(QString::fromLatin1(name), latin);
}
