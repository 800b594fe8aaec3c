#pragma once

#include <QStringList>

class QWidget;

namespace harkwell {

// The texts of a window, and of every control on it, that do not fit their
// control as it is laid out now: a label's text outside its box, a button's or
// a check box's caption wider than the control, a list entry wider than its
// drop-down box, a bitmap button's caption past the button's edge. Each as
// "kind 'text' needs W×H, has W×H". Hidden controls are left out.
QStringList CutOffTexts(const QWidget& window);

}  // namespace harkwell
