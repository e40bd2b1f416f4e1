#pragma once

#include <QFrame>
#include <QImage>
#include <QPixmap>

namespace vantro {

/// A picture stretched to the box's size, with a single border. Reports mouse button releases,
/// and Page Down and Page Up when it has the focus, which it takes from Tab only (a click leaves
/// the focus where it is); the border is drawn in the highlight colour meanwhile.
class PictureView : public QFrame {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);

    /// Shows `image`, stretched to the box. Screen readers describe the box by `fileName`.
    void setPicture(const QImage& image, const QString& fileName);
    /// Shows no picture, and says so to screen readers.
    void clear();
    /// What screen readers hear of a box that shows no picture.
    static QString NoPictureText();
    bool hasPicture() const { return !m_image.isNull(); }
    const QImage& image() const { return m_image; }

signals:
    /// A mouse button was released over the picture (1 left, 2 right, 4 middle).
    void mouseUp(int button);
    /// Page Down or Page Up was pressed while the picture had the focus: they step as the left
    /// and the right button do (`button` 1 or 2).
    void stepKey(int button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QImage m_image;
    QPixmap m_scaled; // the picture at the box's current size
};

/// Decodes the content of the picture file at `path` (BMP, GIF, JPEG or PNG, found by content).
/// Throws error 481 when it is not a readable picture. Pictures far larger than `fitInto` are
/// decoded at a reduced size so that a huge picture cannot exhaust memory.
QImage DecodePicture(const QByteArray& content, const QString& path, QSize fitInto);

} // namespace vantro
