// "...": picks the output folder of the batch run.
#include <QLineEdit>

#include "app/form1.h"

namespace quendry {

void Form1::PushButton4_Click() {
  Trap trap = MakeTrap("PushButton4_Click");
  QString start;
  trap.Run(1, [&] { start = settings_.ReadSetting(QLatin1String(setting_key::kLastFolderDot)); });
  QString picked;
  trap.Run(2, [&] { picked = host_.ChooseFolder(QStringLiteral("Please select folder:"), start); });
  if (trap.Test(3, [&] { return picked.isEmpty(); })) return;
  trap.Run(4, [&] { settings_.WriteSetting(QLatin1String(setting_key::kLastFolderDot), picked); });
  // The root comes back with its "/"; any other folder gets one.
  trap.Run(5, [&] { Text2->setText(picked.endsWith(QLatin1Char('/')) ? picked : picked + '/'); });
}

}  // namespace quendry
