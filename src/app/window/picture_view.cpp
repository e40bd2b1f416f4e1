/*
 * Decodes picture file bytes into an image and shows it stretched over a framed box, keeping one
 * stretched copy until the picture or the box size changes. setPicture, clear and resizeEvent only
 * drop that copy; paintEvent rebuilds it when it next draws. Mouse releases and Page Down and Page
 * Up leave as numbered signals.
 */
#include "app/window/picture_view.h"

#include "app/window/focus_frame.h"
#include "common/runtime_error.h"

#include <QBuffer>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace vantro {

QImage DecodePicture(const QByteArray& content, const QString& path, QSize fitInto) {
    QBuffer buffer;
    buffer.setData(content);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // The size is read before decoding; when it cannot be known, the picture decodes at full size.
    const QSize size = reader.size();
    // The limit is four times the larger of fitInto and 1024 in each direction: fitInto 260×228
    // gives 4096×4096, so a 10000×5000 picture decodes at 4096×2048.
    const QSize limit = fitInto.expandedTo({1024, 1024}) * 4;
    if (size.isValid() && (size.width() > limit.width() || size.height() > limit.height()))
        reader.setScaledSize(size.scaled(limit, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        throw RuntimeError::withNumber(ErrorNumber::InvalidPicture,
                                       path + QStringLiteral(": ") + reader.errorString());
    return image;
}

PictureView::PictureView(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setAccessibleDescription(NoPictureText());
    setFocusPolicy(Qt::TabFocus);
}

QString PictureView::NoPictureText() {
    return QStringLiteral("No snapshot");
}

void PictureView::setPicture(const QImage& image, const QString& fileName) {
    setAccessibleDescription(fileName);
    m_image = image;
    // Dropping the stretched copy makes the next paint build it from the new image.
    m_scaled = QPixmap();
    update();
}

void PictureView::clear() {
    setAccessibleDescription(NoPictureText());
    m_image = QImage();
    m_scaled = QPixmap();
    update();
}

void PictureView::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    if (!m_image.isNull()) {
        const QRect area = contentsRect();
        // Rescaling only when the box size differs keeps repaints, such as those from focus
        // changes, from stretching the picture again.
        if (m_scaled.size() != area.size())
            m_scaled = QPixmap::fromImage(
                m_image.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        painter.drawPixmap(area.topLeft(), m_scaled);
    }
    // Drawn last, over the whole widget, so the focus frame lies on top of the picture and border.
    if (hasFocus())
        DrawFocusFrame(painter, *this, rect());
}

void PictureView::keyPressEvent(QKeyEvent* event) {
    // Page Down emits 1 and Page Up 2, the numbers of the left and right buttons; any other key
    // goes to QFrame.
    if (event->key() == Qt::Key_PageDown)
        emit stepKey(1);
    else if (event->key() == Qt::Key_PageUp)
        emit stepKey(2);
    else
        QFrame::keyPressEvent(event);
}

void PictureView::focusInEvent(QFocusEvent* event) {
    QFrame::focusInEvent(event);
    // Repainting adds or removes the focus frame, which paintEvent draws only while the box has
    // the focus.
    update();
}

void PictureView::focusOutEvent(QFocusEvent* event) {
    QFrame::focusOutEvent(event);
    update();
}

void PictureView::resizeEvent(QResizeEvent* event) {
    // Cleared before the base handler so that the next paint stretches the picture to the new
    // size.
    m_scaled = QPixmap();
    QFrame::resizeEvent(event);
}

void PictureView::mouseReleaseEvent(QMouseEvent* event) {
    // A button other than left, right or middle is reported as 0.
    int button = 0;
    switch (event->button()) {
    case Qt::LeftButton:
        button = 1;
        break;
    case Qt::RightButton:
        button = 2;
        break;
    case Qt::MiddleButton:
        button = 4;
        break;
    default:
        break;
    }
    emit mouseUp(button);
    QFrame::mouseReleaseEvent(event);
}

} // namespace vantro
