// A second process for the mapper tests: registers one filter with one input pin, then exits 0.
//   <clsid> <name> <major type> <subtype>
#include <cstdio>
#include "platform/dshow/graph/FilterMapper.h"

int main(int argc, char** argv) {
  GUID clsid, major, sub;
  if (argc != 5 || !GuidFromString(QString::fromLocal8Bit(argv[1]), clsid) ||
      !GuidFromString(QString::fromLocal8Bit(argv[3]), major) || !GuidFromString(QString::fromLocal8Bit(argv[4]), sub)) {
    std::fprintf(stderr, "usage: %s <clsid> <name> <major type> <subtype>\n", argv[0]);
    return 1;
  }
  ComPtr<IFilterMapper2> mapper;
  if (FAILED(CreateFilterMapper(nullptr, IFilterMapper2::iid, reinterpret_cast<void**>(mapper.ReleaseAndGetAddressOf()))))
    return 2;
  const REGPINTYPES types[] = {{&major, &sub}};
  const REGFILTERPINS2 pin{0, 1, 1, types, 0, nullptr, nullptr};
  REGFILTER2 rf{};
  rf.dwVersion = 2;
  rf.dwMerit = MERIT_NORMAL;
  rf.cPins2 = 1;
  rf.rgPins2 = &pin;
  const QString name = QString::fromLocal8Bit(argv[2]);
  return SUCCEEDED(mapper->RegisterFilter(clsid, reinterpret_cast<LPCWSTR>(name.utf16()), nullptr, nullptr, nullptr, &rf))
             ? 0
             : 3;
}
