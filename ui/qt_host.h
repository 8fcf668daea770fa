#pragma once

#include <QElapsedTimer>

#include "ui/host.h"

namespace quendry {

class SettingsStore;

// The real host: Qt dialogs, the desktop services and the application's event loop.
class QtHost final : public Host {
 public:
  // The file dialogs open at a size that shows their columns.
  QtHost() = default;
  // The file dialogs open at the sizes the user last gave them, kept in settings.
  explicit QtHost(SettingsStore& settings) : settings_(&settings) {}

  void SetApplicationTitle(const QString& title) override { title_ = title; }
  QString ApplicationTitle() const override { return title_; }

  void ShowMessage(const QString& text) override;
  bool AskYesNo(const QString& text) override;
  std::optional<QString> PromptText(const QString& prompt, const QString& title,
                                    const QString& answer) override;
  QStringList ChooseOpenFiles(const QString& title, const QString& filter) override;
  QString ChooseFolder(const QString& prompt, const QString& start_folder) override;
  void OpenFolder(const QString& path) override;
  QPoint CursorPosition() const override;
  void PumpEvents() override;
  void ShowErrorReport(std::string_view location, int step, std::string_view failure_text) override;

 private:
  SettingsStore* settings_ = nullptr;
  QString title_;
  QElapsedTimer since_pump_;
};

}  // namespace quendry
