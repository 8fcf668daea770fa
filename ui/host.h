#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <optional>
#include <string_view>

namespace quendry {

// Everything that blocks on a person or touches the desktop. Handlers never open a dialog
// themselves; tests give the window a scripted host.
class Host {
 public:
  virtual ~Host() = default;

  // Title of every message box and prompt that has none of its own.
  virtual void SetApplicationTitle(const QString& title) = 0;
  virtual QString ApplicationTitle() const = 0;

  // OK button, no icon, the application title.
  virtual void ShowMessage(const QString& text) = 0;
  // Yes and No buttons, no icon, the application title; true for Yes.
  virtual bool AskYesNo(const QString& text) = 0;
  // One-line prompt pre-filled with answer; an empty title means the application title.
  // Cancel gives nothing.
  virtual std::optional<QString> PromptText(const QString& prompt, const QString& title,
                                            const QString& answer) = 0;
  // Full paths of the picked files; empty when cancelled. filter as "Name (*.ext)".
  // Throws TooManyFilesSelected (ui/too_many_files.h) when the selection does not fit.
  virtual QStringList ChooseOpenFiles(const QString& title, const QString& filter) = 0;
  // The picked folder ("/" for the root, any other without a trailing "/"); empty when
  // cancelled. The dialog starts at start_folder when it exists.
  virtual QString ChooseFolder(const QString& prompt, const QString& start_folder) = 0;
  // Shows the folder in the file manager; the outcome is ignored.
  virtual void OpenFolder(const QString& path) = 0;
  // The mouse position on the screen, in screen pixels.
  virtual QPoint CursorPosition() const = 0;
  // Lets the event loop run once (implementations may skip calls that come too often).
  virtual void PumpEvents() = 0;
  // The error report of a trapped procedure: "Application Error", warning icon, OK.
  virtual void ShowErrorReport(std::string_view location, int step,
                               std::string_view failure_text) = 0;
};

}  // namespace quendry
