#include "app/base/app_icon.h"

#include <QImage>
#include <QPixmap>

namespace vantro {

QIcon AppIcon() {
    QIcon icon;
    for (const AppIconPicture& picture : AppIconPictures) {
        // The image only looks at the pixels; the pixmap takes its own copy.
        const QImage image(reinterpret_cast<const uchar*>(picture.pixels), picture.size,
                           picture.size, QImage::Format_ARGB32_Premultiplied);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace vantro
