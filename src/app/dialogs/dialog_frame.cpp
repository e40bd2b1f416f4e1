#include "app/dialogs/dialog_frame.h"

#include "app/base/twips.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace vantro {

namespace {

/// Does the text of one control fit it?
bool textFits(const QWidget& control) {
    if (const auto* label = qobject_cast<const QLabel*>(&control)) {
        if (!label->pixmap().isNull())
            return true;
        if (label->wordWrap())
            return label->heightForWidth(label->width()) <= label->height();
        return label->sizeHint().width() <= label->width() &&
               label->sizeHint().height() <= label->height();
    }
    if (qobject_cast<const QCheckBox*>(&control) || qobject_cast<const QRadioButton*>(&control))
        return control.sizeHint().width() <= control.width();
    if (const auto* button = qobject_cast<const QPushButton*>(&control)) {
        QString text = button->text();
        text.remove(u'&'); // the mnemonic's marker is not drawn
        return button->fontMetrics().horizontalAdvance(text) + 4 <= button->width();
    }
    return true;
}

} // namespace

void MakeFixedDialog(QDialog& dialog, const QString& caption, int widthTwips, int heightTwips) {
    dialog.setWindowTitle(caption);
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint);
    dialog.setFixedSize(ToPixels(widthTwips), ToPixels(heightTwips));
}

QFont DialogFont(qreal pointSize) {
    // Arial, else a face with its metrics. No style hint: with one, Qt would take the system's
    // default sans-serif before fontconfig's stand-in for Arial. Where none of these is
    // installed, fontconfig's substitute for Arial is the system's sans-serif.
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arimo"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("Helvetica")});
    font.setPointSizeF(pointSize);
    return font;
}

bool TextsFit(const QWidget& dialog) {
    const QList<QWidget*> controls = dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const QWidget* control : controls) {
        if (!dialog.rect().contains(control->geometry()) || !textFits(*control))
            return false;
        // A label's text keeps a little space from the box beside it, so it does not touch it.
        const bool isLabel = qobject_cast<const QLabel*>(control) != nullptr;
        const QRect taken = control->geometry().adjusted(0, 0, isLabel ? LabelGapPixels : 0, 0);
        for (const QWidget* other : controls)
            if (other != control && other->geometry().intersects(taken))
                return false;
    }
    return true;
}

void FitDialogFont(QWidget& dialog) {
    // Counted in half points, so the loop runs on whole numbers: 8, 7.5, 7 and 6.5 points.
    constexpr int designedHalves = 16;
    constexpr int smallestHalves = 13;
    for (int halves = designedHalves; halves >= smallestHalves; --halves) {
        dialog.setFont(DialogFont(halves / 2.0));
        for (QLabel* label : dialog.findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (!label->wordWrap() && label->pixmap().isNull())
                label->adjustSize(); // labels without a fixed size follow their text
        if (TextsFit(dialog))
            return;
    }
}

} // namespace vantro
