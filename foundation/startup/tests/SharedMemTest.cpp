#include <QCoreApplication>
#include <cstring>
#include <gtest/gtest.h>
#include "foundation/startup/SharedMem.h"
#include "platform/vcl/MessageBox.h"
#include "platform/win32/SharedMemory.h"

namespace {

QString BlockName() { return QStringLiteral("ZuvSharedMemTest%1").arg(QCoreApplication::applicationPid()); }

TEST(SharedMemTest, TwoBlocksOfOneNameShareTheirBytes) {
  DeleteSharedMemory(BlockName());
  QObject owner;
  auto* a = new TSharedMem(&owner);
  EXPECT_EQ(a->MapName(), QStringLiteral("ShareMem"));
  EXPECT_EQ(a->Size(), 10);
  EXPECT_EQ(a->Buffer(), nullptr);
  a->SetMapName(BlockName());
  a->SetSize(12);
  a->SetActive(true);
  ASSERT_TRUE(a->Active());
  TSharedMem b(nullptr);
  b.SetMapName(BlockName());
  b.SetSize(12);
  b.SetActive(true);
  std::memcpy(static_cast<char*>(a->Buffer()) + 8, "\x01\x02\x03\x04", 4);
  EXPECT_EQ(std::memcmp(static_cast<char*>(b.Buffer()) + 8, "\x01\x02\x03\x04", 4), 0);
  a->SetActive(true);  // no change
  b.SetActive(false);
  EXPECT_EQ(b.Buffer(), nullptr);
  EXPECT_FALSE(b.Active());
  DeleteSharedMemory(BlockName());
}

TEST(SharedMemTest, NameAndSizeStayWhileActive) {
  QStringList shown;
  auto previous = SetMessageBoxHandler([&](HWND, const QString& text, const QString&, UINT) {
    shown << text;
    return IDOK;
  });
  TSharedMem block(nullptr);
  block.SetMapName(BlockName());
  block.SetActive(true);
  block.SetMapName(QStringLiteral("Other"));
  block.SetSize(100);
  EXPECT_EQ(block.MapName(), BlockName());
  EXPECT_EQ(block.Size(), 10);
  EXPECT_EQ(shown, (QStringList{QStringLiteral("Can't Change MapName in Active"), QStringLiteral("Can't Change Size in Active")}));
  block.SetActive(false);
  block.SetSize(100);
  EXPECT_EQ(block.Size(), 100);
  SetMessageBoxHandler(previous);
  DeleteSharedMemory(BlockName());
}

TEST(SharedMemTest, FailedMappingRaisesWithNameAndCode) {
  TSharedMem block(nullptr);
  block.SetMapName(BlockName());
  block.SetSize(0);
  try {
    block.SetActive(true);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Error creating FileMapping memory ") + BlockName() + QStringLiteral(" (")))
        << e.Message().toStdString();
  }
  EXPECT_FALSE(block.Active());
}

}  // namespace
