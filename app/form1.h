#pragma once

#include <QCursor>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "app/file_list_window.h"
#include "base/trap.h"
#include "engine/file_processor.h"
#include "engine/line_ends.h"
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
class RunInputs;

// The main window. Controls keep their designer names; handlers are named control,
// underscore, event. Nothing re-lays the controls: the window has one fixed size. Its
// controls are private; tests find them by their designer names.
class Form1 : public QWidget, public FileListWindow {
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

  // What the file list's parts use of the window.
  QTreeWidget& list() override { return *ListView1; }
  Host& host() override { return host_; }
  SettingsStore& settings() override { return settings_; }
  YieldHook& yield_hook() override { return yield_; }
  Trap MakeTrap(std::string_view procedure) override;
  bool IsBusy() const override { return pointer_ == PointerCode::kHourglass; }
  void SetMousePointer(PointerCode code) override;
  const QString& program_folder() const override { return program_folder_; }

  PointerCode MousePointer() const { return pointer_; }
  // The hand cursor loaded at start-up, if any.
  const QCursor* custom_cursor() const { return custom_cursor_ ? &*custom_cursor_ : nullptr; }
  bool closed() const { return yield_.cancelled(); }

  // Runs handler on every click of button; work cancelled by closing the window ends there.
  void OnClick(QAbstractButton* button, std::function<void()> handler);
  // The file list's own behaviour.
  FileListView& file_list_view() { return *file_list_view_; }
  // What start-up runs when no sample list is stored yet.
  void SetSampleRecorder(std::function<void()> recorder) { record_samples_ = std::move(recorder); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateControls();
  void NameForScreenReaders();
  void SetTabOrder();
  void WatchHover();
  void ApplySkin();
  void LoadHandCursor();
  void SetApplicationTitle();
  void RestoreOperation();
  void StoreChange(const char* key, const QString& value);
  bool ProcessEntry(Trap& trap, int i, RunInputs& run_inputs, std::int16_t row_number,
                    LineEnds line_ends);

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
