#pragma once

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "fake_host.h"
#include "recording_store.h"
#include "user_folders.h"

namespace quendry {

// What every window test starts from: user folders of the test binary's own, and for each
// test a fresh case folder with a scripted host and a recording store at Quendry.conf in
// it. A test class calls IsolateUser from initTestCase and NewCase from init.
class WindowCase {
 protected:
  void IsolateUser() {
    QVERIFY(user_root_.isValid());
    IsolateUserFolders(user_root_.path());
  }

  void NewCase() {
    case_dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(case_dir_->isValid());
    host_ = std::make_unique<FakeHost>();
    store_ = std::make_unique<RecordingStore>(case_dir_->filePath("Quendry.conf"));
  }

  QTemporaryDir user_root_;
  std::unique_ptr<QTemporaryDir> case_dir_;
  std::unique_ptr<FakeHost> host_;
  std::unique_ptr<RecordingStore> store_;
};

}  // namespace quendry
