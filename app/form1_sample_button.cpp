// "Load Sample/Example Files": the recorded samples into the list, then a first condition.
#include <QLineEdit>

#include "app/form1.h"
#include "app/sample_files.h"

namespace quendry {

void Form1::PushButton3_Click() {
  Trap trap = MakeTrap("PushButton3_Click");
  trap.Run(1, [&] { LoadSampleFiles(*ListView1, host_, settings_, program_folder_, yield_); });
  trap.Run(2, [&] { Text1->setText(QStringLiteral("Overlay")); });
}

}  // namespace quendry
