#pragma once

#include <QString>

#include "base/yield_hook.h"
#include "ui/host.h"
#include "ui/settings_store.h"

class QTreeWidget;

namespace quendry {

// Stores the full paths of the files in the samples folder beside the program, scrambled,
// as the setting Snapshot. Each scrambled byte is kept as the character of the same code.
void RecordSampleFiles(SettingsStore& settings, const QString& program_folder, YieldHook& yield);

// Appends to list every recorded sample that still exists and is not listed with exactly
// the same text, then offers to open the samples folder. Throws on any failure, leaving
// the samples added so far in the list.
void LoadSampleFiles(QTreeWidget& list, Host& host, const SettingsStore& settings,
                     const QString& program_folder, YieldHook& yield);

}  // namespace quendry
