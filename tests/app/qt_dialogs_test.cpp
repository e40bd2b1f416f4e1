// The toolkit's own boxes behind host::Dialogs, driven as a user would: the message box's
// buttons, Escape and close box, and the folder browser.
#include "app/qt_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

using namespace vantro;

namespace {

/// Calls `open`, which shows a modal dialog of type Dialog and waits for it, and runs `act` on
/// that dialog from inside its event loop as soon as it is shown. A dialog that never appears, or
/// that `act` leaves open, is rejected after a few seconds and fails the test.
template <typename Dialog, typename Result>
Result whileShown(const std::function<void(Dialog&)>& act, const std::function<Result()>& open) {
    bool acted = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible() || acted)
            return;
        acted = true;
        act(*dialog);
    });
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] {
        ADD_FAILURE() << "the dialog was not shown, or stayed open";
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    poll.start();
    giveUp.start(5000);
    const Result result = open();
    EXPECT_TRUE(acted);
    return result;
}

} // namespace

TEST(MessageBox, EachWayOfAnsweringGivesItsResult) {
    namespace BoxResult = host::BoxResult;
    namespace BoxStyle = host::BoxStyle;
    const auto press = [](QMessageBox::StandardButton which) {
        return [which](QMessageBox& box) { box.button(which)->click(); };
    };
    const auto escape = [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); };
    const auto closeBox = [](QMessageBox& box) { box.close(); };
    const struct {
        int style;
        const char* way;
        std::function<void(QMessageBox&)> answer;
        int result;
    } rows[] = {
        {BoxStyle::AbortRetryIgnore, "Abort", press(QMessageBox::Abort), BoxResult::Abort},
        {BoxStyle::AbortRetryIgnore, "Retry", press(QMessageBox::Retry), BoxResult::Retry},
        {BoxStyle::AbortRetryIgnore, "Ignore", press(QMessageBox::Ignore), BoxResult::Ignore},
        {BoxStyle::AbortRetryIgnore, "Escape", escape, BoxResult::Ignore},
        {BoxStyle::AbortRetryIgnore, "close box", closeBox, BoxResult::Ignore},
        {BoxStyle::RetryCancel, "Retry", press(QMessageBox::Retry), BoxResult::Retry},
        {BoxStyle::RetryCancel, "Cancel", press(QMessageBox::Cancel), BoxResult::Cancel},
        {BoxStyle::RetryCancel, "Escape", escape, BoxResult::Cancel},
        {BoxStyle::RetryCancel, "close box", closeBox, BoxResult::Cancel},
        {BoxStyle::OkWarning, "Escape", escape, BoxResult::Ok},
        {BoxStyle::OkInformation, "close box", closeBox, BoxResult::Ok},
        {BoxStyle::Ok, "OK", press(QMessageBox::Ok), BoxResult::Ok},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "style " << row.style << ", " << row.way);
        QtDialogs dialogs;
        const int result = whileShown<QMessageBox, int>(row.answer, [&] {
            return dialogs.messageBox(QStringLiteral("Path not found\r\n/roms"), row.style,
                                      QStringLiteral("Vantro"));
        });
        EXPECT_EQ(result, row.result);
    }
}
