/*
 * Records the list of sample files as a scrambled setting, and later turns that setting back into
 * list entries. The list text is scrambled and each byte is stored as the Latin-1 character of the
 * same code. Loading reads the setting back as Latin-1 and unscrambles it with the same key, so
 * the recorded bytes come back unchanged.
 */
#include "app/sample_files.h"

#include <QTreeWidget>
#include <string>
#include <vector>

#include "filelist/path_probes.h"
#include "filelist/path_text.h"
#include "samples/sample_list.h"
#include "samples/scramble.h"
#include "samples/scramble_key.h"

namespace quendry {

namespace {

constexpr char kOpenFolderQuestion[] =
    "Would you like this software to open the folder where these sample files are stored (so "
    "that you can view them before working with them)?";

std::vector<std::string> EntryPaths(const QTreeWidget& list) {
  std::vector<std::string> paths;
  paths.reserve(static_cast<std::size_t>(list.topLevelItemCount()));
  for (int i = 0; i < list.topLevelItemCount(); ++i) {
    paths.push_back(list.topLevelItem(i)->text(0).toStdString());
  }
  return paths;
}

}  // namespace

void RecordSampleFiles(SettingsStore& settings, const QString& program_folder, YieldHook& yield) {
  const std::string list = SampleListText(program_folder.toStdString());
  const std::string scrambled = ScrambleText(list, ScrambleKey(), yield);
  settings.WriteSetting(
      QLatin1String(setting_key::kSnapshot),
      QString::fromLatin1(scrambled.data(), static_cast<qsizetype>(scrambled.size())));
}

void LoadSampleFiles(QTreeWidget& list, Host& host, const SettingsStore& settings,
                     const QString& program_folder, YieldHook& yield) {
  // Latin-1 maps each of the 256 byte values to one character and back, so no byte is lost.
  const QByteArray scrambled =
      settings.ReadSetting(QLatin1String(setting_key::kSnapshot)).toLatin1();
  const std::string recorded = UnscrambleText(
      std::string_view(scrambled.constData(), static_cast<std::size_t>(scrambled.size())),
      ScrambleKey(), yield);
  // listed grows with each path that is added, so a path recorded twice is added only once.
  std::vector<std::string> listed = EntryPaths(list);
  for (std::string& path : SplitSampleList(recorded)) {
    // Missing files and paths the list already holds are skipped without a word.
    if (!PathExists(path) || ListContainsPath(listed, path)) continue;
    // The item's constructor appends it to the list, which then owns it.
    new QTreeWidgetItem(&list, {QString::fromStdString(path)});
    listed.push_back(std::move(path));
  }
  // The question is asked even when nothing was added.
  if (host.AskYesNo(QLatin1String(kOpenFolderQuestion))) {
    host.OpenFolder(QString::fromStdString(SamplesFolderOf(program_folder.toStdString()) + "/"));
  }
}

}  // namespace quendry
