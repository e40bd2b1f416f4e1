/*
 * Decodes snapshot and pack pictures, fits them to a box, and shows them in a framed widget that
 * takes focus from Tab. DecodePicture reduces huge pictures while reading them. DecodePackPicture
 * checks a PNG's head for its size before reading the whole file, then checks that the decoded
 * bytes match it. FittedSize and FitPicture give the size and pixels the box shows, so
 * PictureView's paint only centres and draws them. The view reports resizes, mouse releases and
 * the Page keys as signals.
 */
#include "app/pictures/picture_view.h"

#include "app/base/focus_frame.h"
#include "common/runtime_error.h"
#include "snapshots/thumbnail_pack.h"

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
    const QSize size = reader.size();
    // With each side raised to at least 1024 and then multiplied by four, a 2000 x 500 area gives
    // a limit of 8000 x 4096.
    const QSize limit = fitInto.expandedTo({1024, 1024}) * 4;
    if (size.isValid() && (size.width() > limit.width() || size.height() > limit.height()))
        reader.setScaledSize(size.scaled(limit, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        throw RuntimeError::withNumber(ErrorNumber::InvalidPicture,
                                       path + QStringLiteral(": ") + reader.errorString());
    return image;
}

QImage DecodePackPicture(host::FileSystem& files, const QString& path) {
    const auto refuse = [&](const QString& why) {
        return RuntimeError::withNumber(ErrorNumber::InvalidPicture,
                                        path + QStringLiteral(": ") + why);
    };
    // Only the head is read first, so a non-PNG file, an oversized one or one that is not a
    // regular file is refused before its whole content is loaded.
    const host::FileHead head = files.readFileHead(path, PngHeadSize);
    if (!head.facts.regular || head.facts.size > MaxPackPictureBytes)
        throw refuse(QStringLiteral("not a pack picture file"));
    const std::optional<QSize> size = PngSize(head.bytes);
    if (!size)
        throw refuse(QStringLiteral("not a PNG picture"));
    // The product is taken in 64 bits so that two large sides cannot overflow int before the
    // comparison.
    if (qint64(size->width()) * size->height() > MaxPackPicturePixels)
        throw refuse(QStringLiteral("too large a picture"));
    const QByteArray content = files.readFile(path);
    // The file may have changed between the two reads: the size checked must be that of the
    // bytes decoded.
    if (PngSize(content.first(std::min(content.size(), PngHeadSize))) != size)
        throw refuse(QStringLiteral("changed while it was read"));
    QBuffer buffer;
    buffer.setData(content);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // The format is fixed to PNG rather than guessed from the content, so a file in another format
    // fails to decode.
    reader.setDecideFormatFromContent(false);
    QImage image = reader.read();
    // A decoded size that differs from the header's is refused too, so the pixel limit holds for
    // the image returned.
    if (image.isNull() || image.size() != *size)
        throw refuse(reader.errorString());
    return image;
}

QSize FittedSize(QSize size, QSize area, bool keepProportions) {
    // With keepProportions, a 400 x 300 picture in a 200 x 200 area gives 200 x 150, and a side
    // that rounds to zero is raised to 1; without it, the area itself is returned.
    return keepProportions ? size.scaled(area, Qt::KeepAspectRatio).expandedTo({1, 1}) : area;
}

QImage FitPicture(const QImage& image, QSize area, bool keepProportions) {
    // A null image or an empty area returns the image unchanged, neither scaled nor converted.
    if (image.isNull() || area.isEmpty())
        return image;
    const QSize size = FittedSize(image.size(), area, keepProportions);
    // Drawn as it is by the paint: premultiplied 32-bit pixels are what the raster painter draws
    // without converting.
    const QImage::Format format =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    // An image already at the fitted size is not scaled and is at most converted.
    QImage fitted = image.size() == size
                        ? image
                        : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return fitted.format() == format ? fitted : fitted.convertToFormat(format);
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

void PictureView::setPicture(const QImage& image, const QString& description,
                             bool keepProportions) {
    setAccessibleDescription(description);
    // The tooltip shows the description, followed by the hint on a new line when one is set.
    setToolTip(m_hint.isEmpty() ? description : description + u'\n' + m_hint);
    m_image = image;
    m_keepProportions = keepProportions;
    update();
}

void PictureView::clear() {
    setAccessibleDescription(NoPictureText());
    setToolTip(m_hint);
    m_image = QImage();
    m_keepProportions = false;
    update();
}

void PictureView::setHint(const QString& hint) {
    m_hint = hint;
    // While a picture is shown, the new hint reaches the tooltip only at the next setPicture or
    // clear.
    if (m_image.isNull())
        setToolTip(hint);
}

void PictureView::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    if (!m_image.isNull()) {
        const QRect area = contentsRect();
        const QSize size = FittedSize(m_image.size(), area.size(), m_keepProportions);
        // Centres a picture that keeps its proportions: a 200 x 150 fit in a 200 x 200 area leaves
        // a 25-pixel margin above and below. A stretched picture fills the area with no margin.
        const QSize margin = (area.size() - size) / 2;
        const QPoint at = area.topLeft() + QPoint(margin.width(), margin.height());
        // A picture of another size is drawn scaled without smoothing (cheap) until the one for
        // this size comes.
        if (m_image.size() == size)
            painter.drawImage(at, m_image);
        else
            painter.drawImage(QRect(at, size), m_image);
    }
    // Drawn after the picture, so the focus frame stays visible over it.
    if (hasFocus())
        DrawFocusFrame(painter, *this, rect());
}

void PictureView::keyPressEvent(QKeyEvent* event) {
    // Page Down and Page Up report the numbers of the left and right buttons, and any other key
    // goes to the frame.
    if (event->key() == Qt::Key_PageDown)
        emit stepKey(1);
    else if (event->key() == Qt::Key_PageUp)
        emit stepKey(2);
    else
        QFrame::keyPressEvent(event);
}

void PictureView::focusInEvent(QFocusEvent* event) {
    QFrame::focusInEvent(event);
    // Repainted so that the focus frame appears.
    update();
}

void PictureView::focusOutEvent(QFocusEvent* event) {
    QFrame::focusOutEvent(event);
    // Repainted so that the focus frame goes.
    update();
}

void PictureView::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // Emitted after the base handling, and listeners that read pictureArea get the new size.
    emit resized();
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
