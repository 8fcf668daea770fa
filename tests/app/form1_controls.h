/*
 * Looks up Form1's controls under a given widget by object name and expected Qt class, with one
 * accessor per control wrapping FindControl. A failed lookup ends the run through qFatal instead
 * of returning null, so callers dereference results directly. Each call searches afresh, and
 * nothing is cached between forms.
 */
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>

namespace quendry {

// Form1's controls, found as a person's script would find them: by their designer names.
template <class Control>
Control* FindControl(const QWidget& form, const char* name) {
  // findChild searches recursively, so controls nested in group boxes, such as Text1 inside
  // Frame1, are found. A child with the right name but another class gives null here.
  auto* control = form.findChild<Control*>(QLatin1String(name));
  if (control == nullptr) qFatal("The window has no control %s", name);
  return control;
}

// Each accessor below ties one designer name to the class the form must use for it, so a control
// built with another class fails at lookup.
inline QTreeWidget* ListView1(const QWidget& f) { return FindControl<QTreeWidget>(f, "ListView1"); }
inline QPushButton* PushButton1(const QWidget& f) {
  return FindControl<QPushButton>(f, "PushButton1");
}
inline QPushButton* PushButton3(const QWidget& f) {
  return FindControl<QPushButton>(f, "PushButton3");
}
inline QPushButton* PushButton4(const QWidget& f) {
  return FindControl<QPushButton>(f, "PushButton4");
}
inline QPushButton* PushButton5(const QWidget& f) {
  return FindControl<QPushButton>(f, "PushButton5");
}
inline QPushButton* PushButton7(const QWidget& f) {
  return FindControl<QPushButton>(f, "PushButton7");
}
inline QPushButton* PushButton8(const QWidget& f) {
  return FindControl<QPushButton>(f, "PushButton8");
}
inline QGroupBox* Frame1(const QWidget& f) { return FindControl<QGroupBox>(f, "Frame1"); }
inline QGroupBox* Frame4(const QWidget& f) { return FindControl<QGroupBox>(f, "Frame4"); }
inline QLabel* Label1(const QWidget& f) { return FindControl<QLabel>(f, "Label1"); }
inline QLabel* Label2(const QWidget& f) { return FindControl<QLabel>(f, "Label2"); }
inline QLineEdit* Text1(const QWidget& f) { return FindControl<QLineEdit>(f, "Text1"); }
inline QLineEdit* Text2(const QWidget& f) { return FindControl<QLineEdit>(f, "Text2"); }
inline QComboBox* Combo1(const QWidget& f) { return FindControl<QComboBox>(f, "Combo1"); }
inline QProgressBar* ProgressBar1(const QWidget& f) {
  return FindControl<QProgressBar>(f, "ProgressBar1");
}

}  // namespace quendry
