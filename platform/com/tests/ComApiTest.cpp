#include <set>
#include <thread>
#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"
#include "platform/com/tests/TestObjects.h"

namespace {
TEST(ComApi, InitialisationNestsPerThread) {
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
  std::thread([] {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
  }).join();
  CoUninitialize();
  CoUninitialize();
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  CoUninitialize();
}

TEST(ComApi, TaskMemoryAndStrings) {
  LPOLESTR s = CoTaskMemAllocString(QStringLiteral("Zuv \u00e9"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(FromOleStr(s), QStringLiteral("Zuv \u00e9"));
  auto* grown = static_cast<LPOLESTR>(CoTaskMemRealloc(s, 64));
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(FromOleStr(grown), QStringLiteral("Zuv \u00e9"));
  CoTaskMemFree(grown);
  CoTaskMemFree(nullptr);
  EXPECT_EQ(FromOleStr(nullptr), QString());
}

TEST(ComApi, NewGuidsAreRandomVersion4) {
  std::set<GUID> seen;
  for (int i = 0; i < 100; ++i) {
    GUID g;
    ASSERT_EQ(CoCreateGuid(&g), S_OK);
    EXPECT_EQ(g.Data3 >> 12, 4);
    EXPECT_EQ(g.Data4[0] & 0xC0, 0x80);
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), 100u);
  EXPECT_EQ(CoCreateGuid(nullptr), E_INVALIDARG);
}

TEST(Bstr, LengthPrefixedAndEmbeddedZeros) {
  const OLECHAR text[] = {u'a', 0, u'b'};
  BSTR b = SysAllocStringLen(text, 3);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SysStringLen(b), 3u);
  EXPECT_EQ(BstrToQString(b), QString::fromUtf16(text, 3));
  EXPECT_EQ(b[3], 0);
  SysFreeString(b);
  BSTR q = SysAllocString(QStringLiteral("title"));
  EXPECT_EQ(BstrToQString(q), QStringLiteral("title"));
  SysFreeString(q);
  EXPECT_EQ(SysAllocString(static_cast<LPCOLESTR>(nullptr)), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);
}

TEST(Variant, InitCopyClear) {
  VARIANT v = VariantFromBytes({1, 2, 3});
  VARIANT c;
  VariantInit(&c);
  EXPECT_EQ(c.vt, VT_EMPTY);
  ASSERT_EQ(VariantCopy(&c, &v), S_OK);
  EXPECT_EQ(c.vt, VT_ARRAY | VT_UI1);
  EXPECT_EQ(c.byteArray, (std::vector<BYTE>{1, 2, 3}));
  ASSERT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(v.vt, VT_EMPTY);
  EXPECT_TRUE(v.byteArray.empty());
  EXPECT_EQ(c.byteArray.size(), 3u);
  EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
}

TEST(Variant, ChangeType) {
  struct Case {
    VARIANT from;
    VARTYPE to;
    HRESULT hr;
    LONG number;     // for integer and Boolean results
    QString text;    // for string results
  };
  VARIANT u1;
  u1.vt = VT_UI1;
  u1.bVal = 200;
  VARIANT ui4;
  ui4.vt = VT_UI4;
  ui4.ulVal = 0xFFFFFFFFu;
  const Case cases[] = {
      {VariantFromInt(-5), VT_BSTR, S_OK, 0, QStringLiteral("-5")},
      {VariantFromString(QStringLiteral(" 17 ")), VT_I4, S_OK, 17, {}},
      {VariantFromString(QStringLiteral("x17")), VT_I4, DISP_E_TYPEMISMATCH, 0, {}},
      {VariantFromString(QStringLiteral("TRUE")), VT_BOOL, S_OK, VARIANT_TRUE, {}},
      {VariantFromString(QStringLiteral("0")), VT_BOOL, S_OK, VARIANT_FALSE, {}},
      {VariantFromInt(2), VT_BOOL, S_OK, VARIANT_TRUE, {}},
      {VariantFromBool(true), VT_I4, S_OK, -1, {}},
      {VariantFromBool(false), VT_BSTR, S_OK, 0, QStringLiteral("False")},
      {u1, VT_I4, S_OK, 200, {}},
      {VariantFromInt(300), VT_UI1, DISP_E_OVERFLOW, 0, {}},
      {VariantFromInt(-1), VT_UI4, DISP_E_OVERFLOW, 0, {}},
      {ui4, VT_I4, DISP_E_OVERFLOW, 0, {}},
      {VariantFromBytes({1}), VT_I4, DISP_E_TYPEMISMATCH, 0, {}},
      {VariantFromInt(1), VT_ARRAY | VT_UI1, DISP_E_TYPEMISMATCH, 0, {}},
  };
  for (const auto& c : cases) {
    VARIANT out = VariantFromString(QStringLiteral("untouched"));
    const HRESULT hr = VariantChangeType(&out, &c.from, 0, c.to);
    EXPECT_EQ(hr, c.hr) << "from " << c.from.vt << " to " << c.to;
    if (FAILED(hr)) {
      EXPECT_EQ(out.bstrVal, QStringLiteral("untouched"));
      continue;
    }
    EXPECT_EQ(out.vt, c.to);
    if (c.to == VT_BSTR) {
      EXPECT_EQ(out.bstrVal, c.text);
    } else if (c.to == VT_BOOL) {
      EXPECT_EQ(out.boolVal, c.number);
    } else if (c.to == VT_I4) {
      EXPECT_EQ(out.lVal, c.number);
    }
  }
}
}  // namespace
