#pragma once

#include "host/file_system.h"

#include <QFrame>
#include <QImage>
#include <QSize>

namespace vantro {

/// A picture stretched to the box's size (or fitted into it, keeping its proportions), with a
/// single border. The picture is given already scaled to the box (see FitPicture): the paint only
/// draws it, and a picture of another size (the box was resized since) is drawn scaled the fast
/// way until one of the new size is given. Reports resizes and mouse button releases,
/// and Page Down and Page Up when it has the focus, which it takes from Tab only (a click leaves
/// the focus where it is); the border is drawn in the highlight colour meanwhile.
class PictureView : public QFrame {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);

    /// Shows `image`, stretched to the box, or with `keepProportions` as large as the box holds
    /// it without changing its shape, centred; `image` is meant to be of that size already
    /// (PictureArea). `description` says what it is: screen readers describe the box by it, and
    /// the tooltip's first line is it.
    void setPicture(const QImage& image, const QString& description, bool keepProportions = false);
    /// Shows no picture, and says so to screen readers.
    void clear();
    /// What the tooltip says beneath the picture's description (how to step the series).
    void setHint(const QString& hint);
    bool keepsProportions() const { return m_keepProportions; }
    /// What screen readers hear of a box that shows no picture.
    static QString NoPictureText();
    bool hasPicture() const { return !m_image.isNull(); }
    /// The picture shown, at the size it was given.
    const QImage& image() const { return m_image; }
    /// The size of the area a picture is drawn in.
    QSize pictureArea() const { return contentsRect().size(); }

signals:
    /// A mouse button was released over the picture (1 left, 2 right, 4 middle).
    void mouseUp(int button);
    /// Page Down or Page Up was pressed while the picture had the focus: they step as the left
    /// and the right button do (`button` 1 or 2).
    void stepKey(int button);
    /// The box changed its size: a picture for the new size is wanted.
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QImage m_image;
    bool m_keepProportions = false;
    QString m_hint;
};

/// Decodes the content of the picture file at `path` (BMP, GIF, JPEG or PNG, found by content).
/// Throws error 481 when it is not a readable picture. Pictures far larger than `fitInto` are
/// decoded at a reduced size so that a huge picture cannot exhaust memory.
QImage DecodePicture(const QByteArray& content, const QString& path, QSize fitInto);

/// Decodes the pack picture at `path` through `files`: a PNG only (by content), whole, of at
/// most MaxPackPicturePixels and MaxPackPictureBytes, its size read from its first bytes before
/// the rest is read. Throws error 481 for anything else (a picture cut short, another format, a
/// larger picture) and the file system's errors for a file it cannot read.
QImage DecodePackPicture(host::FileSystem& files, const QString& path);

/// The size a picture of `size` is shown at in a picture area of `area`: the whole area, or with
/// `keepProportions` the largest size of its shape that the area holds (at least 1 x 1).
QSize FittedSize(QSize size, QSize area, bool keepProportions);

/// `image` scaled smoothly to what a box whose picture area is `area` shows of it: the whole area,
/// or with `keepProportions` the largest size of its shape that the area holds; in a format the
/// box draws without converting. Costs the pixels of `image`: meant for a worker thread.
QImage FitPicture(const QImage& image, QSize area, bool keepProportions);

} // namespace vantro
