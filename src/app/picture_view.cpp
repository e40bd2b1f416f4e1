#include "app/picture_view.h"

#include "common/runtime_error.h"
#include "host/file_names.h"

#include <QFile>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

#ifndef Q_OS_WIN
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vantro {

namespace {

/// Opens `path` for reading by its exact bytes, with the usual error numbers.
void openForReading(QFile& file, const QString& path) {
#ifndef Q_OS_WIN
    const int fd = ::open(host::EncodeFileName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        const QString reason = QString::fromLocal8Bit(std::strerror(error));
        if (error == ENOENT) {
            struct stat folder {};
            const QByteArray parent = host::EncodeFileName(path.left(path.lastIndexOf(u'/') + 1));
            throw RuntimeError::withNumber(
                ::stat(parent.isEmpty() ? "." : parent.constData(), &folder) == 0
                    ? ErrorNumber::FileNotFound
                    : ErrorNumber::PathNotFound,
                path);
        }
        throw RuntimeError::withNumber(ErrorNumber::PathFileAccessError,
                                       path + QStringLiteral(": ") + reason);
    }
    file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
#else
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        throw RuntimeError::withNumber(ErrorNumber::FileNotFound, path);
#endif
}

} // namespace

QImage ReadPictureFile(const QString& path, QSize fitInto) {
    QFile file;
    openForReading(file, path);
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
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
}

void PictureView::loadPictureFile(const QString& path) {
    m_image = ReadPictureFile(path, contentsRect().size());
    m_scaled = QPixmap();
    update();
}

void PictureView::clear() {
    m_image = QImage();
    m_scaled = QPixmap();
    update();
}

void PictureView::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (m_image.isNull())
        return;
    const QRect area = contentsRect();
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
    emit mouseUp(button);
    QFrame::mouseReleaseEvent(event);
}

} // namespace vantro
