#pragma once

// A temporary root folder for the tests that run the whole program in this process.

#include "support/real_program.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <ftw.h>

namespace vantro::testing {

/// A temporary root that holds the store file; the current folder and HOME are put back after
/// each test. Everything in the root is removed by the exact bytes of its names (QTemporaryDir
/// cannot remove names that are not valid UTF-8).
class TempRootTest : public ::testing::Test {
protected:
    QTemporaryDir temp;
    ProcessGuard guard; // goes before the temporary folder does
    QString root = QDir(temp.path()).canonicalPath();
    QString storeFile = root + QStringLiteral("/config/Vantro.conf");

    void TearDown() override {
        ::nftw(
            QFile::encodeName(root).constData(),
            [](const char* path, const struct stat*, int, FTW*) { return ::remove(path); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }

    /// The folder `name` under the root, made when missing, with its final "/".
    QString folder(const QString& name) const {
        EXPECT_TRUE(QDir(root).mkpath(name)) << name.toStdString();
        return root + u'/' + name + u'/';
    }

    /// Puts `settings` into the store as a run started in `startFolder` would have left them.
    void seedStore(const AppSettings& settings, const QString& startFolder) const {
        SeedStore(storeFile, settings, startFolder);
    }
};

} // namespace vantro::testing
