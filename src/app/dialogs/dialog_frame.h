#pragma once

#include <QFont>
#include <QString>

class QDialog;
class QWidget;

namespace vantro {

/// Gives a dialog its caption, a fixed single border with only a close box (no minimize,
/// maximize or context help button) and a fixed size. The size given in twips is used for the
/// client area: the window manager's frame comes on top, so no control placed inside the given
/// size can be clipped by the title bar or the borders.
void MakeFixedDialog(QDialog& dialog, const QString& caption, int widthTwips, int heightTwips);

/// The text font of the fixed dialogs at `pointSize`: Arial, or a face with its metrics
/// (Liberation Sans, Arimo, Nimbus Sans, Helvetica), else the system's sans-serif. Their fixed
/// layout was drawn for a sans-serif of about 8 points.
QFont DialogFont(qreal pointSize);

/// The space a label's text keeps from the control to its right, in pixels.
inline constexpr int LabelGapPixels = 4;

/// True when every direct child of `dialog` lies inside it without overlapping another (a label
/// keeps LabelGapPixels free to its right), and every text fits its control: wrapped labels in
/// their height, check boxes, option buttons and push buttons in their width.
bool TextsFit(const QWidget& dialog);

/// Gives `dialog` the dialog font at 8 points, sizes its unwrapped labels to their text, and
/// shrinks the font in half-point steps (not below 6.5 points) until TextsFit holds.
void FitDialogFont(QWidget& dialog);

} // namespace vantro
