#pragma once

// The main window following its ROM folder through a fake watch that the test fires.

#include "window_fixture.h"

#include "app/lists/folder_follow.h"
#include "app/lists/followed_listing.h"
#include "support/fake_folder_watch.h"

#include <QLabel>
#include <QSignalSpy>

#include <algorithm>
#include <functional>

namespace vantro::testing {

/// Long enough for a change to be listed and shown on a busy machine; the list follows well
/// within it or the test fails.
inline constexpr int FollowWaitMs = 5000;

class FollowingWindowTest : public WindowTest {
protected:
    FakeFolderWatch* watch = nullptr;

    /// Opens the window following its folder with the fake watch.
    void openFollowing() {
        openShown();
        auto fakeWatch = std::make_unique<FakeFolderWatch>();
        watch = fakeWatch.get();
        window->followFolder(std::move(fakeWatch));
    }

    QString roms() const { return folder(QStringLiteral("roms")); }
    QStringList files() const { return window->flbRomFiles->items().toStringList(); }
    QString countText() const { return window->panel(QStringLiteral("pRomCount"))->text(); }

    /// The texts of the title list, in its order.
    QStringList titles() const {
        QStringList items;
        for (int i = 0; i < window->lstRomFiles->count(); ++i)
            items << window->lstRomFiles->itemText(i);
        return items;
    }
    QStringList sortedTitles() const {
        QStringList items = titles();
        std::sort(items.begin(), items.end());
        return items;
    }
    QString chosenTitle() const {
        return window->lstRomFiles->itemText(window->lstRomFiles->chosenIndex());
    }
    void chooseTitle(const QString& title) {
        window->lstRomFiles->setChosenIndex(int(titles().indexOf(title)));
        ASSERT_EQ(chosenTitle(), title);
    }

    /// Tells the follow of a change and waits until it has listed the folder.
    void fireAndWaitForListing() {
        QSignalSpy listed(window->folderFollow(), &FolderFollow::listed);
        watch->fire();
        ASSERT_TRUE(listed.wait(FollowWaitMs));
    }
    static bool waitFor(const std::function<bool()>& condition) {
        return QTest::qWaitFor(condition, FollowWaitMs);
    }
};

} // namespace vantro::testing
