/*
 * Keeps settings in memory so that filling menus again need not read the store each time. Each
 * getter forms an id from the kind of value, its place and, where there is one, the default, and
 * hands remembered a function that does the actual read. Refresh must run before a round of reads,
 * since it alone decides whether remembered values may still be used.
 */
#include "player/ui/menus/MenuSettingsCache.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/settings/SettingsStore.h"

// Values are kept only for a store that is not an ini file and whose change stamp can be read.
// They are dropped when the stamp differs, or when either this call or the previous one could not
// vouch for them.
void TMenuSettingsCache::Refresh() {
  TRegistryStamp stamp;
  const bool keep = SettingsStore && !SettingsStore->UsesIni() && RegistryChangeStamp(&stamp);
  if (!keep || !FKeep || !(stamp == FStamp)) FValues.clear();
  FKeep = keep;
  FStamp = stamp;
}

namespace {

// The option area's values are named by the area too: choosing another option set moves it
// without writing anything.
QString AreaId(const QString& kind, const QString& name) { return kind + u'|' + OptionAreaKey + u'|' + name; }

}  // namespace

// Without FKeep each call reads afresh and stores nothing. An invalid QVariant is a valid
// remembered answer, so the absence of a value is not looked up twice.
template <class Read>
QVariant TMenuSettingsCache::remembered(const QString& id, Read read) {
  if (FKeep)
    if (auto it = FValues.constFind(id); it != FValues.constEnd()) return *it;
  QVariant value = read();
  if (FKeep) FValues.insert(id, value);
  return value;
}

// A failure to open is remembered as well, until a Refresh drops the values.
bool TMenuSettingsCache::AreaOpens() {
  return remembered(AreaId(QStringLiteral("a"), QString()), [] {
           TOptionAreaKey key;
           return QVariant(key.Open());
         })
      .toBool();
}

bool TMenuSettingsCache::Bool(const QString& name, bool def) {
  // The default belongs in the id because it is the answer when nothing is stored. Asking for
  // KeepLastFile with false uses the kind "b0" and with true "b1", so the two never share an
  // answer.
  return remembered(AreaId(QStringLiteral("b%1").arg(def), name), [&] {
           TOptionAreaKey key;
           return QVariant(key.Open() ? key.Bool(name, def) : def);
         })
      .toBool();
}

int TMenuSettingsCache::Integer(const QString& name, int def) {
  return remembered(AreaId(QStringLiteral("i%1").arg(def), name), [&] {
           TOptionAreaKey key;
           return QVariant(key.Open() ? key.Integer(name, def) : def);
         })
      .toInt();
}

QString TMenuSettingsCache::String(const QString& name, const QString& def) {
  // The default text becomes part of the kind, for the same reason as in Bool.
  return remembered(AreaId(QStringLiteral("s") + def, name), [&] {
           TOptionAreaKey key;
           return QVariant(key.Open() ? key.String(name, def) : def);
         })
      .toString();
}

std::vector<double> TMenuSettingsCache::Doubles(const QString& name) {
  // QVariant carries the numbers as a list, in their stored order; an area that does not open
  // gives an empty one.
  const QVariantList list = remembered(AreaId(QStringLiteral("d"), name), [&] {
                              TOptionAreaKey key;
                              QVariantList out;
                              if (key.Open())
                                for (double v : key.Doubles(name)) out << v;
                              return QVariant(out);
                            }).toList();
  std::vector<double> out;
  for (const QVariant& v : list) out.push_back(v.toDouble());
  return out;
}

QStringList TMenuSettingsCache::SubKeys(const QString& path) {
  // The path names the key completely, so this id leaves out the option area.
  return remembered(QStringLiteral("k|") + path, [&] {
           QStringList names;
           TStoreKeyBlock key(path, true);
           if (key.Open()) SettingsStore->GetKeyNames(names);
           return QVariant(names);
         })
      .toStringList();
}

// Names and values are remembered alternately in one flat list. A value that is not a string is
// stored as null, so its name is still reported, with empty text.
std::vector<std::pair<QString, QString>> TMenuSettingsCache::Values(const QString& path) {
  const QVariantList list = remembered(QStringLiteral("v|") + path, [&] {
                              QVariantList out;
                              TStoreKeyBlock key(path, true);
                              QStringList names;
                              if (key.Open()) SettingsStore->GetValueNames(names);
                              for (const QString& n : names) {
                                const bool text = SettingsStore->GetDataType(n) == rdString;
                                out << n << (text ? QVariant(SettingsStore->ReadString(n)) : QVariant());
                              }
                              return QVariant(out);
                            }).toList();
  std::vector<std::pair<QString, QString>> out;
  // Takes two entries per step: "a", "x", "b", null becomes ("a", "x") and ("b", "").
  for (int i = 0; i + 1 < list.size(); i += 2)
    out.emplace_back(list[i].toString(), list[i + 1].isNull() ? QString() : list[i + 1].toString());
  return out;
}

QString TMenuSettingsCache::KeyString(const QString& path, const QString& name, const QString& def) {
  // The capital S keeps these ids apart from those of String, which begin with a small s.
  return remembered(QStringLiteral("S|") + def + u'|' + path + u'|' + name, [&] {
           TStoreKeyBlock key(path, false);
           return QVariant(key.Open() ? ReadOptionString(name, def) : def);
         })
      .toString();
}

std::optional<int> TMenuSettingsCache::KeyInteger(const QString& path, const QString& name) {
  const QVariant v = remembered(QStringLiteral("I|") + path + u'|' + name, [&] {
    TStoreKeyBlock key(path, false);
    // A missing value or a key that does not open gives a null variant, which lets the caller tell
    // "not set" from a stored 0.
    return key.Open() && SettingsStore->ValueExists(name) ? QVariant(SettingsStore->ReadInteger(name)) : QVariant();
  });
  if (v.isNull()) return std::nullopt;
  return v.toInt();
}
