// libFuzzer target for the configuration file reader (ApplyConfigText).
//
// Besides crashes, hangs, leaks and undefined behaviour, which the sanitizers report, each input
// is checked against four properties of the reader:
//
// 1. A line that cannot be read leaves the record exactly as it was. The text is applied again
//    one line at a time, and every line that throws must leave the record unchanged. This is
//    what "never a value that was not read whole" means for one line: the reader converts a
//    value whole before it stores it, so a bad number, a bad flag or a line without a value
//    changes nothing.
// 2. Reading the whole text gives the same record, and the same outcome (read or failed), as
//    reading its lines one after another and stopping at the first line that fails. So the
//    lines before a bad line stay applied and nothing after it is read.
// 3. Every value the reader stored can be written and read back unchanged: reading
//    ConfigFileText(record) into a fresh record succeeds and gives the same record, except
//    SaveToFile, which the file does not hold. The reader trims spaces around values and the
//    writer adds none, so this holds for every input; a value that was cut short or mangled
//    in a way the writer cannot reproduce (a partial number, a half-decoded byte sequence)
//    breaks it.
// 4. Every text value the reader changed stands whole in the input: its bytes follow a space
//    and are followed by nothing but spaces up to the end of a line (a folder may have gained
//    its final separator). A value cut short at either end breaks it. Numbers and flags are
//    left to properties 1 to 3, since their written form is not the form that was read.
//
// Any broken property aborts, which libFuzzer reports as a crash with the input.

#include "common/runtime_error.h"
#include "common/text.h"
#include "host/file_names.h"
#include "settings/app_settings.h"
#include "settings/config_file.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using vantro::AppSettings;

/// Applies `text` to `settings`; false when the reader threw.
bool apply(QByteArrayView text, AppSettings& settings) {
    try {
        vantro::ApplyConfigText(text, settings);
        return true;
    } catch (const vantro::RuntimeError&) {
        return false;
    }
}

/// True when `value` stands in `text` after a space and before spaces and a line end.
bool standsWhole(QByteArrayView text, const QByteArray& value) {
    if (value.isEmpty())
        return true;
    for (qsizetype at = text.indexOf(value); at >= 0; at = text.indexOf(value, at + 1)) {
        if (at == 0 || text[at - 1] != ' ')
            continue;
        qsizetype end = at + value.size();
        while (end < text.size() && text[end] == ' ')
            ++end;
        if (end < text.size() && text[end] == '\r')
            ++end;
        if (end == text.size() || text[end] == '\n')
            return true;
    }
    return false;
}

/// Property 4 for one text field; `folder` when the reader may add the final separator.
bool readWhole(QByteArrayView text, const QString& before, const QString& after, bool folder) {
    if (after == before)
        return true;
    const QByteArray value = vantro::host::EncodeFileName(after);
    if (standsWhole(text, value))
        return true;
    return folder && after.endsWith(vantro::PathSeparator) &&
           standsWhole(text, value.chopped(vantro::PathSeparator.toUtf8().size()));
}

[[noreturn]] void fail(const char* property) {
    std::fprintf(stderr, "config reader property broken: %s\n", property);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const AppSettings start = AppSettings::Defaults();
    const QByteArrayView text(data, static_cast<qsizetype>(size));

    AppSettings whole = start;
    const bool wholeRead = apply(text, whole);

    // Properties 1 and 2: line by line, split where the reader splits (after each LF).
    AppSettings stepwise = start;
    bool stepwiseRead = true;
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = text.indexOf('\n', at);
        end = end < 0 ? text.size() : end + 1;
        const AppSettings before = stepwise;
        if (!apply(text.sliced(at, end - at), stepwise)) {
            if (!(stepwise == before))
                fail("a line that cannot be read changed the record");
            stepwiseRead = false;
            break;
        }
        at = end;
    }
    if (wholeRead != stepwiseRead)
        fail("the whole text and its lines one by one end differently");
    if (!(whole == stepwise))
        fail("the whole text and its lines one by one give different records");

    // Property 3: what was stored is written and read back unchanged.
    AppSettings reread = start;
    if (!apply(vantro::ConfigFileText(whole), reread))
        fail("the written file of a record cannot be read");
    reread.SaveToFile = whole.SaveToFile;
    if (!(reread == whole))
        fail("a value read does not survive writing and reading it again");

    // Property 4: text values stand whole in the input.
    if (!readWhole(text, start.EmuExe, whole.EmuExe, false) ||
        !readWhole(text, start.EmuParams, whole.EmuParams, false) ||
        !readWhole(text, start.FilePattern, whole.FilePattern, false) ||
        !readWhole(text, start.RomFolder, whole.RomFolder, true) ||
        !readWhole(text, start.SnapshotFolder, whole.SnapshotFolder, true) ||
        !readWhole(text, start.StartupFolder, whole.StartupFolder, true))
        fail("a text value does not stand whole in the input");
    return 0;
}
