// The recording sink is made by its class id and writes where it is told.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include "capture/TPWriteFilter.h"
#include "pipeline/factory/BuiltInGraphFilter.h"

TEST(TPWriteFilter, TheFactoryMakesAFileSinkOfItsClass) {
  RegisterCaptureFilters();
  TBuiltInGraphFilter candidate(CLSID_TPWriteFilter, nullptr, QStringLiteral("TP Writer"), 0);
  ComPtr<IBaseFilter> f;
  ASSERT_EQ(candidate.CreateFilter(f.ReleaseAndGetAddressOf(), nullptr), S_OK);
  CLSID id = GUID_NULL;
  ASSERT_EQ(f->GetClassID(&id), S_OK);
  EXPECT_EQ(id, CLSID_TPWriteFilter);
  auto sink = QueryAs<IFileSinkFilter>(f.Get());
  ASSERT_TRUE(sink);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("rec.ts"));
  EXPECT_EQ(sink->SetFileName(reinterpret_cast<LPCOLESTR>(file.utf16()), nullptr), S_OK);
  LPOLESTR name = nullptr;
  ASSERT_EQ(sink->GetCurFile(&name, nullptr), S_OK);
  EXPECT_EQ(WCharsToString(name), file);
  CoTaskMemFree(name);
}
