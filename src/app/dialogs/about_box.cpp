#include "app/dialogs/about_box.h"

#include "app/base/app_icon.h"
#include "app/base/twips.h"
#include "app/dialogs/dialog_frame.h"
#include "common/app_identity.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace vantro {

namespace {

/// A one-pixel line in one colour of the palette; two of them make an engraved separator.
class SeparatorLine final : public QWidget {
public:
    SeparatorLine(QPalette::ColorRole role, QWidget* parent) : QWidget(parent), m_role(role) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), palette().color(m_role));
    }

private:
    QPalette::ColorRole m_role;
};

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

/// A horizontal line from `left` to `right` at `top`, in twips, one pixel thick.
QWidget* makeLine(QWidget* parent, const QString& name, QPalette::ColorRole role, int left,
                  int right, int top) {
    auto* line = new SeparatorLine(role, parent);
    line->setObjectName(name);
    line->setGeometry(ToPixels(left), ToPixels(top), ToPixels(right - left), 1);
    return line;
}

} // namespace

QString AboutDescription() {
    return QStringLiteral("Vantro was designed with NES emulators in mind. It's simplistic design "
                          "makes it very easy to use for any emulator of any system.") +
           QStringLiteral("\r\n\r\n") +
           QStringLiteral("Thanks for using Vantro! Hope it's refreshing!");
}

QString AboutContactInfo() {
    return QStringList{QStringLiteral("\u00A9 2026 The Vantro developers"), QString(),
                       ContactAddress, WebAddress}
        .join(u'\n');
}

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    MakeFixedDialog(*this, QStringLiteral("About Vantro"), 4680, 3645);

    imgAppIcon = makeLabel(this, QStringLiteral("imgAppIcon"), QString());
    imgAppIcon->setGeometry(PixelRect(240, 240, 480, 480));
    imgAppIcon->setPixmap(AppIcon().pixmap(imgAppIcon->size()));
    imgAppIcon->setAccessibleName(QStringLiteral("Vantro icon"));

    // The title in Arial where it is installed, the system's sans-serif otherwise.
    lblAppTitle = makeLabel(this, QStringLiteral("lblAppTitle"), AppTitle);
    QFont titleFont = DialogFont(20.25);
    titleFont.setBold(true);
    lblAppTitle->setFont(titleFont);
    lblAppTitle->move(ToPixels(960), ToPixels(240));

    // The title and the version take the size of their text (FitDialogFont).
    lblAppVersion = makeLabel(this, QStringLiteral("lblAppVersion"),
                              QStringLiteral("Version ") + VersionText());
    lblAppVersion->move(ToPixels(960), ToPixels(840));

    // Qt breaks lines at LF; the CR of each CR LF would only be drawn as an odd glyph.
    lblAppDescription =
        makeLabel(this, QStringLiteral("lblAppDescription"),
                  AboutDescription().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    lblAppDescription->setGeometry(PixelRect(960, 1320, 3420, 1155));
    lblAppDescription->setWordWrap(true);
    lblAppDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Line1 = makeLine(this, QStringLiteral("Line1"), QPalette::Dark, 120, 4560, 2520);
    Line2 = makeLine(this, QStringLiteral("Line2"), QPalette::Light, 120, 4560, 2535);

    lblContactInfo = makeLabel(this, QStringLiteral("lblContactInfo"), AboutContactInfo());
    lblContactInfo->setGeometry(PixelRect(120, 2760, 3015, 855));
    lblContactInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblContactInfo->setWordWrap(true); // a fixed size, like the description
    lblContactInfo->setTextInteractionFlags(Qt::TextSelectableByMouse); // to copy an address

    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setGeometry(PixelRect(3360, 3165, 1215, 375));
    cmdClose->setDefault(true);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    cmdClose->setFocus();

    FitDialogFont(*this);
}

} // namespace vantro
