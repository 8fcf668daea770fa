// The window from the keyboard: Return clicks the focused button, the text boxes keep
// their Return, an empty list shows that the focus reached it, and every control the Tab
// key reaches is named for screen readers.
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "app/form1.h"
#include "tests/app/form1_controls.h"
#include "window_case.h"

namespace quendry {

class KeyboardTest : public QObject, protected WindowCase {
  Q_OBJECT

 private slots:
  void initTestCase() { IsolateUser(); }
  void init() { NewCase(); }
  void returnClicksFocusedButton_data();
  void returnClicksFocusedButton();
  void returnInTextBoxesClicksNothing();
  void emptyListShowsFocus();
  void tabbedControlsAreNamed();

 private:
  // The window shown and active, so that the focus and keys reach its controls.
  std::unique_ptr<Form1> ShowActive();
};

std::unique_ptr<Form1> KeyboardTest::ShowActive() {
  auto form = std::make_unique<Form1>(*host_, *store_, case_dir_->filePath("program"));
  form->SetSampleRecorder({});
  form->Form_Load();
  form->ShowCentred();
  QApplication::setActiveWindow(form.get());
  if (!QTest::qWaitForWindowActive(form.get())) qFatal("the window did not become active");
  return form;
}

void KeyboardTest::returnClicksFocusedButton_data() {
  QTest::addColumn<QString>("button");
  for (const char* name :
       {"PushButton1", "PushButton5", "PushButton7", "PushButton3", "PushButton4", "PushButton8"}) {
    QTest::newRow(name) << name;
  }
}

// The handlers run against a host that cancels every dialog.
void KeyboardTest::returnClicksFocusedButton() {
  QFETCH(QString, button);
  const auto form = ShowActive();
  auto* focused = FindControl<QPushButton>(*form, button.toLatin1().constData());
  focused->setFocus(Qt::TabFocusReason);
  QTRY_VERIFY(focused->hasFocus());
  QSignalSpy clicks(focused, &QPushButton::clicked);
  QTest::keyClick(focused, Qt::Key_Return);
  QCOMPARE(clicks.count(), 1);
  QTest::keyClick(focused, Qt::Key_Enter);  // the keypad's
  QCOMPARE(clicks.count(), 2);
}

void KeyboardTest::returnInTextBoxesClicksNothing() {
  const auto form = ShowActive();
  std::vector<std::unique_ptr<QSignalSpy>> spies;
  for (QPushButton* button : form->findChildren<QPushButton*>()) {
    spies.push_back(std::make_unique<QSignalSpy>(button, &QPushButton::clicked));
  }
  for (QLineEdit* box : {Text1(*form), Text2(*form)}) {
    box->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(box->hasFocus());
  }
  for (const auto& spy : spies) QCOMPARE(spy->count(), 0);
  QVERIFY(host_->shown().empty());
}

// Start Removing comes before the list in the tab order.
void KeyboardTest::emptyListShowsFocus() {
  const auto form = ShowActive();
  QTreeWidget* list = ListView1(*form);
  QCOMPARE(list->topLevelItemCount(), 0);
  PushButton8(*form)->setFocus(Qt::TabFocusReason);
  QTRY_VERIFY(PushButton8(*form)->hasFocus());
  const QImage unfocused = list->viewport()->grab().toImage();
  QTest::keyClick(PushButton8(*form), Qt::Key_Tab);
  QTRY_VERIFY(list->hasFocus());
  const QImage focused = list->viewport()->grab().toImage();
  QVERIFY2(focused != unfocused, "the empty list looks the same with the focus");
  QTest::keyClick(list, Qt::Key_Backtab);
  QTRY_VERIFY(PushButton8(*form)->hasFocus());
  QCOMPARE(list->viewport()->grab().toImage(), unfocused);
}

// Each named by the caption beside it; a label names the control it stands before.
void KeyboardTest::tabbedControlsAreNamed() {
  const auto form = ShowActive();
  const std::map<QString, QString> expected = {
      {"Text2", "Save Results To This Folder"},
      {"PushButton4", "..."},
      {"PushButton8", "Start Removing"},
      {"ListView1", "XML File(s)"},
      {"PushButton1", "Add XML Files"},
      {"PushButton5", "Add All XML Files In Folder"},
      {"PushButton7", "Clear List"},
      {"PushButton3", "Load Sample/Example Files"},
      {"Text1", "If file contains"},
      {"Combo1", "Then"},
  };
  std::map<QString, QString> names;
  QWidget* control = Text2(*form);
  control->setFocus(Qt::TabFocusReason);
  QTRY_VERIFY(control->hasFocus());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(control);
    QVERIFY(read != nullptr);
    QString name = read->text(QAccessible::Name);
    // A chooser's name is its choice here; its label names it by relation, nearest first.
    const auto labels = read->relations(QAccessible::Label);
    if (read->role() == QAccessible::ComboBox && !labels.isEmpty()) {
      name = labels.front().first->text(QAccessible::Name);
    }
    names[control->objectName()] = name;
    QTest::keyClick(control, Qt::Key_Tab);
    control = QApplication::focusWidget();
    QVERIFY(control != nullptr);
  }
  QCOMPARE(names, expected);

  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(ListView1(*form));
  QCOMPARE(list->text(QAccessible::Description), ListView1(*form)->toolTip());
  QCOMPARE(QAccessible::queryAccessibleInterface(ProgressBar1(*form))->text(QAccessible::Name),
           QStringLiteral("Progress Bar"));
}

}  // namespace quendry

QTEST_MAIN(quendry::KeyboardTest)
#include "keyboard_test.moc"
