#include "platform/com/RegisteredServer.h"

#include "platform/com/ClassesRootValues.h"

QString RegisteredServerPath(REFCLSID clsid) {
  return ReadClassesRootString(QStringLiteral("CLSID\\") + GuidToString(clsid) + QStringLiteral("\\InprocServer32"),
                               QString());
}
