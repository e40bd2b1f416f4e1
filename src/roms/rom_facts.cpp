/*
 * Describes ROM files for tooltips, caching each file's first 16 bytes together with the facts
 * they were read under, so an unchanged file is not read again.
 */
#include "roms/rom_facts.h"

#include "common/runtime_error.h"
#include "roms/ines_header.h"

namespace vantro {

QString RomFacts::describe(const QString& path) {
    const std::optional<host::FileFacts> facts = m_files.fileFacts(path);
    // A vanished file's cached bytes are dropped.
    if (!facts) {
        m_entries.remove(path);
        return standardDescription(ErrorNumber::FileNotFound);
    }
    if (!facts->regular)
        return QStringLiteral("Not a ROM file: not a regular file");

    auto entry = m_entries.constFind(path);
    // A new or changed file (different facts) is read again.
    if (entry == m_entries.cend() || entry->facts != *facts) {
        host::FileHead head;
        try {
            head = m_files.readFileHead(path, InesHeaderSize);
        } catch (const RuntimeError& error) {
            return QStringLiteral("Cannot be read: ") + error.description();
        }
        // Reaching MaxEntries empties the whole cache rather than evicting one entry.
        if (m_entries.size() >= MaxEntries)
            m_entries.clear();
        entry = m_entries.insert(path, {head.facts, head.bytes});
    }
    return DescribeRomFile(entry->head, entry->facts.size);
}

} // namespace vantro
