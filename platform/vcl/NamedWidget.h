#pragma once
// Components are found by their names (language files, tests): a new one, named.
#include <QObject>

template <class W>
W* Named(W* object, const char* name) {
  object->setObjectName(QLatin1String(name));
  return object;
}
