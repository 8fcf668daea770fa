/*
 * Qt Test cases for SettingsStore, a key-value store kept in a file. Absent keys give the caller's
 * default, and values round-trip exactly through the file. Each write is on disk at once and
 * visible to other stores over the same file, and a write that cannot reach the file throws an
 * error naming key and path. The default path lies under the configuration folder. initTestCase
 * isolates the user folders once for the whole run, and init gives each test a fresh temporary
 * folder and settings path.
 */
#include "ui/settings_store.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <stdexcept>

#include "user_folders.h"

namespace quendry {

class SettingsStoreTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void absentGivesDefaultEmptyStaysEmpty();
  void valuesSurviveRoundTrip_data();
  void valuesSurviveRoundTrip();
  void writeReachesFileAtOnce();
  void unwritableFileIsAClearError();
  void defaultPathIsUnderConfigurationFolder();

 private:
  // Lives for the whole run, since the isolated user folders point into it.
  QTemporaryDir user_root_;
  // Replaced in init, so each test starts with no settings file; the previous folder is removed
  // when the old object is destroyed.
  std::unique_ptr<QTemporaryDir> dir_;
  QString path_;
};

void SettingsStoreTest::initTestCase() {
  QVERIFY(user_root_.isValid());
  IsolateUserFolders(user_root_.path());
}

void SettingsStoreTest::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  // The subfolder does not exist yet, so the store must create it on its first write.
  path_ = dir_->filePath("Ostrafell/Quendry.conf");
}

void SettingsStoreTest::absentGivesDefaultEmptyStaysEmpty() {
  SettingsStore store(path_);
  QCOMPARE(store.ReadSetting("Extension", "xml"), QStringLiteral("xml"));
  QCOMPARE(store.ReadSetting("Combo1", "0"), QStringLiteral("0"));
  QCOMPARE(store.ReadSetting("LastFolder"), QString());
  // An empty value is kept as stored, and the next read does not replace it with the default.
  store.WriteSetting("Extension", "");
  QCOMPARE(SettingsStore(path_).ReadSetting("Extension", "xml"), QString(""));
  // Keys are looked up exactly as named.
  QCOMPARE(store.ReadSetting("extension", "absent"), QStringLiteral("absent"));
}

void SettingsStoreTest::valuesSurviveRoundTrip_data() {
  QTest::addColumn<QString>("value");
  QTest::newRow("commas and quotes") << "a, b, \"c\"";
  QTest::newRow("ini syntax") << "[Quendry]\nkey=value ; #comment";
  QTest::newRow("blanks around") << "  padded  ";
  QTest::newRow("looks like a variant") << "@Invalid()";
  QTest::newRow("backslashes") << "C:\\data\\\\a.xml";
  QString every_code;
  // Codes 1 to 255 cover control characters and all of Latin-1; NUL is left out.
  for (int code = 1; code <= 255; ++code) every_code.append(QChar(code));
  QTest::newRow("every code 1 to 255") << every_code;
  QTest::newRow("beyond Latin-1") << QString::fromUtf8(
      "\xd0\x9f\xd1\x80\xd0\xb8 \xe2\x82\xac \xf0\x9f\x93\x84");
}

void SettingsStoreTest::valuesSurviveRoundTrip() {
  QFETCH(QString, value);
  // The value is written and read back through separate store objects, so it must survive the file
  // itself, not only the writing object's memory.
  SettingsStore(path_).WriteSetting("Snapshot", value);
  QCOMPARE(SettingsStore(path_).ReadSetting("Snapshot"), value);
}

void SettingsStoreTest::writeReachesFileAtOnce() {
  SettingsStore store(path_);
  store.WriteSetting("Text1", "Overlay");
  QFile file(path_);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QVERIFY(file.readAll().contains("Text1=Overlay"));
  // Another store over the same file sees each new value.
  SettingsStore other(path_);
  store.WriteSetting("Text1", "Overlay2");
  QCOMPARE(other.ReadSetting("Text1"), QStringLiteral("Overlay2"));
}

void SettingsStoreTest::unwritableFileIsAClearError() {
  // A plain file sits where the folder should be, so creating the settings file under it fails.
  QFile blocker(dir_->filePath("not-a-folder"));
  QVERIFY(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  SettingsStore store(dir_->filePath("not-a-folder/Quendry.conf"));
  try {
    store.WriteSetting("Text2", "/out/");
    QFAIL("a write into a folder that is a file must fail");
  } catch (const std::runtime_error& error) {
    QVERIFY(QString(error.what()).contains("Text2"));
    QVERIFY(QString(error.what()).contains("not-a-folder/Quendry.conf"));
  }
}

void SettingsStoreTest::defaultPathIsUnderConfigurationFolder() {
  // The expected path is built from XDG_CONFIG_HOME as it stands while the test runs.
  QCOMPARE(SettingsStore::DefaultPath(),
           qEnvironmentVariable("XDG_CONFIG_HOME") + "/Ostrafell/Quendry.conf");
}

}  // namespace quendry

QTEST_MAIN(quendry::SettingsStoreTest)
#include "settings_store_test.moc"
