/*
 * A settings store that logs each write, in order, as a key and value pair before passing it to
 * the real store. Tests can then check exactly what was written and still read it back from the
 * file.
 */
#pragma once

#include <QString>
#include <utility>
#include <vector>

#include "ui/settings_store.h"

namespace quendry {

// The real store, keeping a log of every write.
class RecordingStore final : public SettingsStore {
 public:
  using Write = std::pair<QString, QString>;

  using SettingsStore::SettingsStore;

  void WriteSetting(const QString& key, const QString& value) override {
    writes_.emplace_back(key, value);
    SettingsStore::WriteSetting(key, value);
  }

  const std::vector<Write>& writes() const { return writes_; }
  // Returns the values written for one key, oldest first. The result is empty if the key was never
  // written.
  std::vector<QString> WritesOf(const QString& key) const {
    std::vector<QString> values;
    for (const Write& write : writes_) {
      if (write.first == key) values.push_back(write.second);
    }
    return values;
  }
  void ClearLog() { writes_.clear(); }

 private:
  std::vector<Write> writes_;
};

}  // namespace quendry
