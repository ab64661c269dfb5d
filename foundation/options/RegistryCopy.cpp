#include "foundation/options/RegistryCopy.h"
#include <QByteArray>
#include <variant>
#include <vector>

namespace {

// A key copied into its own subtree would otherwise copy itself again at every level.
constexpr int kMaxDepth = 64;

QString withoutTrailingSlash(QString key) {
  if (key.endsWith(u'\\')) key.chop(1);
  return key;
}

bool copyKey(TZuvRegistry& Src, TZuvRegistry& Dst, const QString& srcKey, const QString& dstKey, int depth, bool keepFlags) {
  if (depth > kMaxDepth) return false;
  if (!Src.OpenKey(srcKey, false)) {
    Src.CloseKey();  // a failed open still holds the object in registry mode
    return depth > 0 ? false : true;
  }
  const std::vector<TStoreValue> values = ReadStoreValues(Src);
  QStringList subkeys;
  Src.GetKeyNames(subkeys);
  Src.CloseKey();

  bool whole = true;
  if (!values.empty() && !Dst.OpenKey(dstKey, true)) whole = false;
  else if (!values.empty()) {
    for (const TStoreValue& value : values) {
      if (!keepFlags && value.Name.contains(QStringLiteral("__"))) continue;
      if (auto text = std::get_if<QString>(&value.Data))
        Dst.WriteString(value.Name, *text);
      else if (auto number = std::get_if<std::int32_t>(&value.Data))
        Dst.WriteInteger(value.Name, *number);
      else if (auto data = std::get_if<QByteArray>(&value.Data))
        Dst.WriteBinaryData(value.Name, data->constData(), data->size());
    }
  }
  Dst.CloseKey();
  for (const QString& name : subkeys)
    whole = copyKey(Src, Dst, srcKey + u'\\' + name, dstKey + u'\\' + name, depth + 1, keepFlags) && whole;
  return whole;
}

}  // namespace

std::vector<TStoreValue> ReadStoreValues(TZuvRegistry& reg) {
  QStringList names;
  reg.GetValueNames(names);
  if (!names.contains(QString()) && reg.ValueExists(QString())) names << QString();
  std::vector<TStoreValue> values;
  for (const QString& name : names) {
    switch (reg.GetDataType(name)) {
      case rdString:
      case rdExpandString:
        values.push_back({name, reg.ReadString(name)});
        break;
      case rdInteger:
        values.push_back({name, reg.ReadInteger(name)});
        break;
      case rdBinary: {
        const int size = reg.GetDataSize(name);
        QByteArray data(size > 0 ? size : 0, '\0');
        if (size > 0) data.resize(reg.ReadBinaryData(name, data.data(), size));
        values.push_back({name, data});
        break;
      }
      default:
        break;
    }
  }
  return values;
}

bool CopyRegistryKey(TZuvRegistry& Src, TZuvRegistry& Dst, const QString& SrcKey, const QString& DstKey, bool KeepFlagValues) {
  return copyKey(Src, Dst, withoutTrailingSlash(SrcKey), withoutTrailingSlash(DstKey), 0, KeepFlagValues);
}
