/*
 * Decodes picture bytes into an image, reducing huge ones as they are read, and shows an image
 * stretched over a framed widget's contents. setPicture and clear replace the image and drop the
 * cached scaled pixmap. The paint rebuilds that pixmap whenever its size differs from the contents
 * area, and a resize drops it as well.
 */
#include "app/picture_view.h"

#include "common/runtime_error.h"

#include <QBuffer>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

namespace vantro {

QImage DecodePicture(const QByteArray& content, const QString& path, QSize fitInto) {
    QBuffer buffer;
    buffer.setData(content);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // Read from the header before decoding; when the format does not give it, the size is invalid
    // and the picture decodes at full size.
    const QSize size = reader.size();
    // Four times the fit area, with each side at least 1024: a 300 x 200 area gives 4096 x 4096,
    // so a 10000 x 5000 picture decodes at 4096 x 2048.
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
}

QString PictureView::NoPictureText() {
    return QStringLiteral("No snapshot");
}

void PictureView::setPicture(const QImage& image, const QString& fileName) {
    setAccessibleDescription(fileName);
    m_image = image;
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
    if (m_image.isNull())
        return;
    const QRect area = contentsRect();
    // The smooth scale is costly, so it runs once per size and later paints at the same size reuse
    // the pixmap.
    if (m_scaled.size() != area.size())
        m_scaled = QPixmap::fromImage(
            m_image.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    QPainter painter(this);
    painter.drawPixmap(area.topLeft(), m_scaled);
}

void PictureView::resizeEvent(QResizeEvent* event) {
    m_scaled = QPixmap();
    QFrame::resizeEvent(event);
}

void PictureView::mouseReleaseEvent(QMouseEvent* event) {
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
    // Every release is reported, and buttons other than left, right and middle give 0.
    emit mouseUp(button);
    QFrame::mouseReleaseEvent(event);
}

} // namespace vantro
