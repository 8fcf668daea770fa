/* Quendry skin: slate-blue controls on the button-face background. */

QPushButton {
  color: #1d2b3a;
  background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #fbfcfe, stop: 1 #d9e3ee);
  border: 1px solid #7f93ab;
  border-radius: 4px;
  padding: 0 6px;
}
QPushButton:hover {
  background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #f2f8ff, stop: 1 #c4d8ee);
  border-color: #3b6ea8;
}
QPushButton:pressed {
  background: #b7cce4;
  border-color: #2d5a8c;
}
QPushButton:focus {
  border: 2px solid #3b6ea8;
}

QGroupBox {
  border: 1px solid #9aaec4;
  border-radius: 5px;
  margin-top: 7px;
}
QGroupBox::title {
  subcontrol-origin: margin;
  subcontrol-position: top left;
  left: 10px;
  padding: 0 4px;
  color: #23476e;
}

QLineEdit, QComboBox {
  color: #1d2b3a;
  background: #ffffff;
  border: 1px solid #9aaec4;
  border-radius: 3px;
  padding: 0 4px;
  selection-background-color: #3b6ea8;
  selection-color: #ffffff;
}
QLineEdit:focus, QComboBox:focus {
  border-color: #3b6ea8;
}
QComboBox::drop-down {
  subcontrol-origin: padding;
  subcontrol-position: top right;
  width: 20px;
  border-left: 1px solid #9aaec4;
}
QComboBox::down-arrow {
  image: url(skin:down_arrow.png);
}
QComboBox QAbstractItemView {
  background: #ffffff;
  border: 1px solid #7f93ab;
  selection-background-color: #3b6ea8;
  selection-color: #ffffff;
}

QTreeWidget {
  color: #1d2b3a;
  background: #ffffff;
  alternate-background-color: #f3f6fa;
  border: 1px solid #9aaec4;
  border-radius: 3px;
  selection-background-color: #3b6ea8;
  selection-color: #ffffff;
}
QHeaderView::section {
  color: #23476e;
  background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #fbfcfe, stop: 1 #e1e9f2);
  border: none;
  border-right: 1px solid #9aaec4;
  border-bottom: 1px solid #9aaec4;
  padding: 2px 6px;
}

QProgressBar {
  color: #1d2b3a;
  background: #f7f9fc;
  border: 1px solid #7f93ab;
  border-radius: 4px;
  text-align: center;
}
/* Light enough for the bar's dark text to stay readable over the filled part. */
QProgressBar::chunk {
  background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #cfe2f6, stop: 1 #9cc3ea);
  border-right: 1px solid #7f93ab;
  border-radius: 3px;
}

QToolTip {
  color: #1d2b3a;
  background: #fffbe6;
  border: 1px solid #b8a860;
}

/* The program's dialogs wear the skin too; their buttons carry words, not pictures. */
QDialogButtonBox {
  dialogbuttonbox-buttons-have-icons: 0;
}
