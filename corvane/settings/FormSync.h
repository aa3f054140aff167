#pragma once

#include <QString>
#include <QTime>
#include <QVariant>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QTimeEdit;

namespace corvane {

class Stepper;

/// How the settings pages show a stored value again after any change of the settings: a control
/// is set only when it shows something else, with its signals blocked so that showing a value
/// never writes it back, and an editor that has the keyboard focus is left alone so that a
/// change arriving while the user types never moves the cursor or undoes a keystroke. Each
/// returns whether it set the control.
namespace formsync {

bool setChecked(QAbstractButton* button, bool checked);
bool setValue(Stepper* stepper, double value);
/// Selects the entry whose item data equals `data`; none matching selects no entry.
bool setCurrentData(QComboBox* combo, const QVariant& data);
bool setTime(QTimeEdit* edit, const QTime& time);
bool setText(QLineEdit* edit, const QString& text);
/// Shows or hides a widget, when it is not so already.
bool setShown(QWidget* widget, bool shown);

}  // namespace formsync

}  // namespace corvane
