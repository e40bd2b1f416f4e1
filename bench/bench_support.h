#pragma once

// What the benchmark programs share: folders of made-up ROM files, their titles, and host
// services that answer without a person (no benchmark may stop on a box).

#include "host/dialogs.h"
#include "host/processes.h"
#include "settings/app_settings.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vantro::bench {

/// The file name of made-up ROM number `index` ("Quest 00042 (E) [!].nes"). Names differ in
/// letter case and extension (".nes", ".NES", ".fam") so that the pattern's case rules are used;
/// every one matches "*.nes;*.fam".
QString RomFileName(int index);

/// The title stored for ROM number `index`. One title in ten repeats an earlier one, so that the
/// numbering of equal titles has work to do.
QString RomTitle(int index);

/// Creates `folder` (and its parents) holding `count` empty ROM files named by RomFileName, plus
/// a few entries that do not match "*.nes;*.fam": other files, a hidden ROM and a sub-folder.
/// Gives the names of the ROM files. Exits the program with a message when it cannot.
QStringList MakeRomFolder(const QString& folder, int count);

/// The number of entries MakeRomFolder adds that are not listed ROMs.
inline constexpr int NonMatchingEntries = 8;

/// A temporary folder holding a ROM folder of `count` made-up ROMs (MakeRomFolder) and room for
/// the store file: the set-up of the benchmarks on the real window. Exits the program with a
/// message when it cannot be made.
class BigRomFolder {
public:
    explicit BigRomFolder(int count);

    /// The ROM folder, without a final "/".
    QString romFolder() const;
    QString storeFile() const;
    /// The names of the ROM files.
    const QStringList& names() const { return m_names; }
    /// The defaults, with the ROM folder, the temporary folder for snapshots, and the title view
    /// or the file view.
    AppSettings settings(bool titleView) const;

private:
    QTemporaryDir m_dir;
    QStringList m_names;
};

/// Creates an empty file at `path`; exits the program with a message when it cannot.
void CreateEmptyFile(const QString& path);

/// Prints `message` and ends the program with a failure.
[[noreturn]] void Fail(const QString& message);

/// Boxes that answer OK at once and count how often they were shown.
class AnsweringDialogs final : public host::Dialogs {
public:
    int boxes = 0;
    int messageBox(const QString& prompt, int style, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    std::optional<QString> browseForFolder(const QString& title,
                                           const QString& startFolder) override;
};

/// Starts nothing; ending at once ends the benchmark with a failure.
class NoProcesses final : public host::Processes {
public:
    std::optional<QString> startDetached(const QString& program, const QStringList& arguments,
                                         const QString& workingFolder) override;
    [[noreturn]] void endAtOnce() override;
};

/// Makes the toolkit draw off screen unless a platform was chosen already.
void UseOffscreenPlatformByDefault();

} // namespace vantro::bench
