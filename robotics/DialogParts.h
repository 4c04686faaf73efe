#pragma once
// What the module's dialogs share: controls named by their resource
// numbers (tests and the module find them by those), and the host's window
// that owns them. User-interface thread only.

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include "Module.h"
#include "utility/WindowHandles.h"

namespace velto::robo {

inline QString Name(int id) { return QString::number(id); }

// The window the host gave Init; the module's dialogs are modal to it.
inline QWidget* HostWindow() {
  std::intptr_t handle;
  {
    std::lock_guard guard(M().lock);
    handle = M().hostWindow;
  }
  return qzsub::WindowFromHandle(static_cast<std::int32_t>(handle));
}

template <typename Control>
Control* Named(Control* control, int id) {
  control->setObjectName(Name(id));
  return control;
}

inline QPushButton* MakeButton(QWidget* parent, int id, const char* text) {
  return Named(new QPushButton(QString::fromLatin1(text), parent), id);
}

inline QCheckBox* MakeCheck(QWidget* parent, int id, const char* text) {
  return Named(new QCheckBox(QString::fromLatin1(text), parent), id);
}

inline QLabel* MakeLabel(QWidget* parent, int id, const QString& text) {
  auto* label = Named(new QLabel(text, parent), id);
  label->setWordWrap(true);
  return label;
}

}  // namespace velto::robo
