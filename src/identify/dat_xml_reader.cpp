// The XML (Logiqx datafile) form of DAT, read with QXmlStreamReader.

#include "identify/dat_file.h"
#include "identify/dat_rom_fields.h"

#include <QXmlStreamReader>

namespace vantro {

namespace {

class XmlDatReader {
public:
    explicit XmlDatReader(QByteArrayView bytes)
        // The reader keeps a reference to the bytes only while ReadXmlDat runs.
        : m_xml(QByteArray::fromRawData(bytes.data(), bytes.size())) {}

    DatContents read() {
        if (readRoot())
            readGames();
        // Whatever follows the root must still be well-formed.
        while (!m_problem && !m_xml.atEnd())
            m_xml.readNext();
        if (!m_problem && m_xml.hasError())
            fail(m_xml.errorString());
        if (m_problem)
            return {{}, m_problem};
        return {std::move(m_roms), std::nullopt};
    }

private:
    void fail(const QString& message) { m_problem = DatProblem{int(m_xml.lineNumber()), message}; }

    /// Reads up to the root element; true when it is a datafile.
    bool readRoot() {
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::DTD:
                // Qt's entity expansion limit bounds each expansion, not their sum: 250 KB of
                // references to one 4,000-character entity expand to 200 million characters.
                // DATs declare no entities, so any declaration (a parameter entity or an
                // external one too) refuses the file before anything is expanded.
                if (!m_xml.entityDeclarations().isEmpty()) {
                    fail(QStringLiteral("The DAT declares entities of its own, which DATs do not "
                                        "use."));
                    return false;
                }
                break;
            case QXmlStreamReader::StartElement:
                if (m_xml.name() == u"datafile")
                    return true;
                fail(QStringLiteral("Not a DAT: the root element is <%1>, not <datafile>.")
                         .arg(m_xml.name()));
                return false;
            default:
                break;
            }
        }
        return false;
    }

    void readGames() {
        while (!m_problem && m_xml.readNextStartElement()) {
            if (m_xml.name() == u"game")
                readGame();
            else
                m_xml.skipCurrentElement();
        }
    }

    void readGame() {
        const QString game = m_xml.attributes().value(QLatin1StringView("name")).toString();
        while (!m_problem && m_xml.readNextStartElement()) {
            if (m_xml.name() == u"rom")
                readRom(game);
            m_xml.skipCurrentElement();
        }
    }

    void readRom(const QString& game) {
        DatRom rom;
        rom.game = game;
        for (const QXmlStreamAttribute& attribute : m_xml.attributes()) {
            if (!attribute.namespaceUri().isEmpty())
                continue;
            if (auto problem = SetRomField(rom, attribute.name(), attribute.value())) {
                fail(*problem);
                return;
            }
        }
        m_roms.append(std::move(rom));
    }

    QXmlStreamReader m_xml;
    QList<DatRom> m_roms;
    std::optional<DatProblem> m_problem;
};

} // namespace

DatContents ReadXmlDat(QByteArrayView bytes) {
    return XmlDatReader(bytes).read();
}

} // namespace vantro
