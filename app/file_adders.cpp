/*
 * Appends paths to the window's list from three sources: the open-files dialog, a folder tree
 * walked for one extension, and files or folders dropped on the list. Every source ends in Append,
 * which adds one single-column top-level entry per path. Each handler runs its steps under a trap
 * from the window, numbered so a failure is reported with its step. Drops are caught by an event
 * filter on the list's viewport and are handled later from the event loop.
 */
#include "app/file_adders.h"

#include <QDropEvent>
#include <QTreeWidget>
#include <optional>
#include <string>

#include "app/dropped_paths.h"
#include "app/file_list_window.h"
#include "app/run_handler.h"
#include "filelist/path_probes.h"
#include "filelist/path_text.h"
#include "filelist/window_folder_add.h"
#include "ui/too_many_files.h"

namespace quendry {

namespace {

constexpr char kOpenFilesTitle[] = "Add File(s) - Hold Ctrl to select multiple files";
constexpr char kXmlFilter[] = "XML Files (*.xml)";
constexpr char kTooManyFiles[] =
    "You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button.";
constexpr char kExtensionPrompt[] =
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc "
    "files, etc.)";
constexpr char kDefaultExtension[] = "xml";
constexpr char kFolderPrompt[] = "Please select folder:";
constexpr char kEveryFile[] = "*.*";

}  // namespace

FileAdders::FileAdders(FileListWindow& window, QObject* parent)
    : QObject(parent), window_(window), list_(&window.list()) {
  list_->viewport()->installEventFilter(this);
}

void FileAdders::PushButton1_Click() {
  Trap trap = window_.MakeTrap("PushButton1_Click");
  QStringList picked;
  bool too_many = false;
  // TooManyFilesSelected is caught inside the step, so it is not reported as an error; it only
  // sets the flag, and the message is shown after the trap.
  trap.Run(4, [&] {
    try {
      picked = window_.host().ChooseOpenFiles(kOpenFilesTitle, kXmlFilter);
    } catch (const TooManyFilesSelected&) {
      too_many = true;
    }
  });
  if (too_many) {
    window_.host().ShowMessage(kTooManyFiles);
    return;
  }
  // A single pick is added as returned. Several picks each go through CleanPath first and are
  // added in the order ChooseOpenFiles returns them.
  if (picked.size() == 1) {
    trap.Run(7, [&] { Append(picked.front()); });
    return;
  }
  for (const QString& path : picked) {
    trap.Run(8, [&] { Append(QString::fromStdString(CleanPath(path.toStdString()))); });
  }
}

void FileAdders::PushButton5_Click() {
  Trap trap = window_.MakeTrap("PushButton5_Click");
  SettingsStore& settings = window_.settings();
  std::optional<QString> answer;
  trap.Run(1, [&] {
    answer =
        window_.host().PromptText(kExtensionPrompt, QString(),
                                  settings.ReadSetting(setting_key::kExtension, kDefaultExtension));
  });
  // A prompt that gives no value and an empty answer both end the handler before anything is
  // stored.
  const QString extension = answer.value_or(QString());
  if (extension.isEmpty()) return;
  trap.Run(2, [&] { settings.WriteSetting(setting_key::kExtension, extension); });

  QString folder;
  trap.Run(3, [&] {
    folder =
        window_.host().ChooseFolder(kFolderPrompt, settings.ReadSetting(setting_key::kLastFolder));
  });
  // An empty folder result stops here, after the extension has already been saved.
  if (folder.isEmpty()) return;
  trap.Run(4, [&] { settings.WriteSetting(setting_key::kLastFolder, folder); });

  // While the pointer is the hourglass, the window counts as busy, so removing an entry and Clear
  // List are refused during the walk; step 7 puts the default pointer back.
  trap.Run(5, [&] { window_.SetMousePointer(PointerCode::kHourglass); });
  // The extension goes in exactly as typed: ".xml" makes "*..xml", which matches nothing.
  trap.Run(6, [&] { AddFolderTree(folder, "*." + extension); });
  trap.Run(7, [&] { window_.SetMousePointer(PointerCode::kDefault); });
}

void FileAdders::ListView1_OLEDragDrop(const QStringList& paths) {
  Trap trap = window_.MakeTrap("ListView1_OLEDragDrop");
  for (const QString& path : paths) {
    trap.Run(1, [&] {
      // Folders add every file in their tree through the "*.*" pattern. Any other path, whether or
      // not it exists, is appended as it was dropped.
      if (FolderExists(path.toStdString())) {
        AddFolderTree(path, kEveryFile);
      } else {
        Append(path);
      }
    });
  }
}

void FileAdders::AddFolderTree(const QString& root, const QString& pattern) {
  // Errors met during the walk go to the host's error report under the walk's own location and
  // step. Each path found is appended as the walk reports it, and the window's yield hook is
  // handed on with them.
  const ErrorReporter report = [this](std::string_view location, int step,
                                      std::string_view failure_text) {
    window_.host().ShowErrorReport(location, step, failure_text);
  };
  ListFolderTree(root.toStdString(), pattern.toStdString(), window_.yield_hook(), report,
                 [this](std::string path) { Append(QString::fromStdString(path)); });
}

void FileAdders::Append(const QString& path) {
  // The list takes ownership of the new item, and its one column holds the path.
  list_->addTopLevelItem(new QTreeWidgetItem(QStringList{path}));
}

// The drop is taken at once and its paths are added once the drop has returned, so the
// application the drag came from is not kept waiting while folder trees are walked.
bool FileAdders::eventFilter(QObject* /*watched*/, QEvent* event) {
  // Any other event goes on (false) to the viewport and to its other filters.
  if (event->type() != QEvent::Drop) return false;
  auto* drop = static_cast<QDropEvent*>(event);
  // A refused drop is still consumed (true), so the view does nothing further with it.
  if (!AcceptFilesDrag(drop)) return true;
  const QStringList paths = DroppedPaths(drop->mimeData());
  // The paths are captured by value because the event and its mime data do not outlive this call.
  // The queued call then runs under RunHandler, as Form1's button clicks do.
  QMetaObject::invokeMethod(
      this, [this, paths] { RunHandler([&] { ListView1_OLEDragDrop(paths); }); },
      Qt::QueuedConnection);
  return true;
}

}  // namespace quendry
