#pragma once

#include <QCursor>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "base/trap.h"
#include "engine/file_processor.h"
#include "ui/host.h"
#include "ui/host_yield.h"
#include "ui/pointer.h"
#include "ui/settings_store.h"

class QAbstractButton;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace quendry {

class FileAdders;
class FileListView;

// The main window. Controls keep their designer names; handlers are named control,
// underscore, event. Nothing re-lays the controls: the window has one fixed size.
class Form1 : public QWidget {
  Q_OBJECT

 public:
  // program_folder holds the companion files (skin, hand cursor, drag pointer, samples).
  Form1(Host& host, SettingsStore& settings, QString program_folder, QWidget* parent = nullptr);

  // Start-up before the window appears: skin, pointer, sample list, caption, icon, title,
  // list column, restored inputs and the operation chooser. Every step is trapped.
  void Form_Load();
  void ShowCentred();

  // Change handlers: each stores its control's current value at once.
  void Combo1_Change();
  void Combo1_Click();
  void Text1_Change();
  void Text2_Change();

  // Button handlers, each under its own trap.
  void PushButton8_Click();  // Start Removing
  void PushButton4_Click();  // the output folder
  void PushButton3_Click();  // Load Sample/Example Files

  // The window's pointer; the program is busy exactly while it is the hourglass.
  PointerCode MousePointer() const { return pointer_; }
  void SetMousePointer(PointerCode code);
  bool IsBusy() const { return pointer_ == PointerCode::kHourglass; }
  // The hand cursor loaded at start-up, if any.
  const QCursor* custom_cursor() const { return custom_cursor_ ? &*custom_cursor_ : nullptr; }

  Host& host() { return host_; }
  SettingsStore& settings() { return settings_; }
  const QString& program_folder() const { return program_folder_; }
  // For long work started from this window; throws Cancelled once the window is closed.
  YieldHook& yield_hook() { return yield_; }
  bool closed() const { return yield_.cancelled(); }

  // The error trap of one of this window's procedures, reporting through the host.
  Trap MakeTrap(std::string_view procedure);
  // Runs handler on every click of button; work cancelled by closing the window ends there.
  void OnClick(QAbstractButton* button, std::function<void()> handler);
  void RunHandler(const std::function<void()>& handler);
  // The file list's own behaviour and the ways of adding files to it.
  FileListView& file_list_view() { return *file_list_view_; }
  FileAdders& file_adders() { return *file_adders_; }
  // What start-up runs when no sample list is stored yet.
  void SetSampleRecorder(std::function<void()> recorder) { record_samples_ = std::move(recorder); }

  QTreeWidget* ListView1;
  QPushButton* PushButton1;
  QPushButton* PushButton5;
  QPushButton* PushButton7;
  QPushButton* PushButton3;
  QGroupBox* Frame1;
  QLabel* Label1;
  QLineEdit* Text1;
  QLabel* Label2;
  QComboBox* Combo1;
  QGroupBox* Frame4;
  QLineEdit* Text2;
  QPushButton* PushButton4;
  QPushButton* PushButton8;
  QProgressBar* ProgressBar1;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateControls();
  void SetTabOrder();
  void WatchHover();
  void ApplySkin();
  void LoadHandCursor();
  void SetApplicationTitle();
  void RestoreOperation();
  void StoreChange(const char* key, const QString& value);

  Host& host_;
  SettingsStore& settings_;
  QString program_folder_;
  HostYield yield_;
  PointerCode pointer_ = PointerCode::kDefault;
  std::optional<QCursor> custom_cursor_;
  std::function<void()> record_samples_;
  bool store_failure_told_ = false;
  // The batch run's processor, made at the first run; reused so its buffers are too.
  std::unique_ptr<FileProcessor> file_processor_;
  bool batch_running_ = false;
  FileListView* file_list_view_ = nullptr;  // both owned as child objects
  FileAdders* file_adders_ = nullptr;
};

}  // namespace quendry
