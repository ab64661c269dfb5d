#pragma once
// Settings given on graphplay's command line: written into the active option area for the run
// and put back as they were afterwards.
#include <QString>
#include <vector>

class TRunOptions {
 public:
  // NAME=VALUE; false for a text without a name.
  bool Add(const QString& assignment);
  bool Has(const QString& name) const;
  // Writes the values (decimal values as integers, others as text), remembering the old ones.
  void Apply();
  ~TRunOptions();

 private:
  struct TEntry {
    QString name, value;
    bool existed = false;
    bool wasInteger = false;
    QString oldText;
    int oldInteger = 0;
  };
  std::vector<TEntry> FEntries;
  bool FApplied = false;
};
