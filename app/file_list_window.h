#pragma once

#include <QString>
#include <string_view>

#include "base/trap.h"
#include "base/yield_hook.h"
#include "ui/host.h"
#include "ui/pointer.h"
#include "ui/settings_store.h"

class QTreeWidget;

namespace quendry {

// What the file list's parts (the list view and the adders) use of the window they
// live in, and nothing more.
class FileListWindow {
 public:
  virtual QTreeWidget& list() = 0;
  virtual Host& host() = 0;
  virtual SettingsStore& settings() = 0;
  // For long work started from the window; throws Cancelled once the window is closed.
  virtual YieldHook& yield_hook() = 0;
  // The error trap of one of the window's procedures, reporting through the host.
  virtual Trap MakeTrap(std::string_view procedure) = 0;
  // The program is busy exactly while the window's pointer is the hourglass.
  virtual bool IsBusy() const = 0;
  virtual void SetMousePointer(PointerCode code) = 0;
  // Holds the companion files (skin, hand cursor, drag pointer, samples).
  virtual const QString& program_folder() const = 0;

 protected:
  ~FileListWindow() = default;
};

}  // namespace quendry
