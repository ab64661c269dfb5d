/*
 * Loads and saves option rows, each under its own key, skipped if unopened.
 */
#include "options/RowsPage.h"
#include "foundation/options/OptionKeys.h"

void TRowsConfigForm::LoadOption() {
  TStoreKeyBlock key(FSrcRegKey, true);
  if (key.Open()) FRows.Load();
}

void TRowsConfigForm::SaveOption() {
  TStoreKeyBlock key(FDstRegKey, true);
  if (key.Open()) FRows.Save();
}
