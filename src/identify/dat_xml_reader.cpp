// The XML (Logiqx datafile) form of DAT, read with QXmlStreamReader.

#include "identify/dat_clone_links.h"
#include "identify/dat_file.h"
#include "identify/dat_rom_fields.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <limits>

namespace vantro {

namespace {

/// More attributes than any element of a DAT has. An attribute value that ends in "=" counts
/// twice, so elements of up to half as many always pass.
constexpr int MostAttributes = 64;

bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

/// Finds, in one pass, markup that DATs never hold and on which Qt 6.4's QXmlStreamReader takes
/// time or memory that grows faster than the input:
/// - declarations in the DTD other than the DOCTYPE itself: an ATTLIST of 40,000 attributes
///   took 22 s before the DTD was even reported, and its defaults are copied to every element
///   it names; entities are expanded with a limit on each expansion but none on their sum
///   (250 KB of references to one 4,000-character entity gave 200 million characters);
/// - an element with more than MostAttributes attributes: each is compared with those before
///   it (40,000 on one element took 14 s). Each "=" followed by a quote between one "<" and
///   the next counts as an attribute: an attribute value cannot hold a "<".
std::optional<DatProblem> findCostlyMarkup(QByteArrayView bytes) {
    int line = 1;
    int tagLine = 1;
    int attributes = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\n') {
            ++line;
        } else if (c == '<') {
            tagLine = line;
            attributes = 0;
            const QByteArrayView rest = bytes.sliced(i);
            // A comment or a CDATA section declares nothing, whatever it holds; the reader
            // reports one left open.
            const bool comment = rest.startsWith("<!--");
            if (comment || rest.startsWith("<![CDATA[")) {
                const QByteArrayView close = comment ? "-->" : "]]>";
                const qsizetype end = rest.indexOf(close, comment ? 4 : 9);
                const QByteArrayView skipped = end < 0 ? rest : rest.first(end + close.size());
                line += int(skipped.count('\n'));
                i += skipped.size() - 1;
                continue;
            }
            if (rest.startsWith("<!") && !rest.startsWith("<!DOCTYPE")) {
                qsizetype end = 2;
                while (end < qMin<qsizetype>(rest.size(), 12) && isAsciiLetter(rest[end]))
                    ++end;
                return DatProblem{line, QStringLiteral("The DAT declares %1 of its own, which "
                                                       "DATs do not use.")
                                            .arg(QString::fromLatin1(rest.first(end)))};
            }
        } else if (c == '=') {
            qsizetype next = i + 1;
            while (next < bytes.size() && isXmlSpace(bytes[next]))
                ++next;
            if (next < bytes.size() && (bytes[next] == '"' || bytes[next] == '\'') &&
                ++attributes > MostAttributes)
                return DatProblem{tagLine, QStringLiteral("An element has more attributes than "
                                                          "any DAT has.")};
        }
    }
    return std::nullopt;
}

/// True for the encodings whose bytes below 0x80 are ASCII and stand for themselves, so that
/// findCostlyMarkup sees the markup as the reader will: UTF-8, ASCII, ISO-8859-n, windows-125n.
bool isAsciiCompatible(QByteArrayView encoding) {
    const QByteArray name = encoding.toByteArray().toLower();
    return name == "utf-8" || name == "utf8" || name == "us-ascii" || name == "ascii" ||
           name.startsWith("iso-8859-") || name.startsWith("latin") ||
           name.startsWith("windows-125") || name.startsWith("cp125");
}

/// Finds text that the reader would decode otherwise than byte by byte: a zero byte (UTF-16 or
/// UTF-32, where "<!" is not two bytes in a row) or an XML declaration naming an encoding that
/// is not ASCII-compatible (UTF-7 can spell "<!ENTITY" without a "<"). ReadDat gives UTF-16
/// with a byte order mark as UTF-8 before it comes here.
std::optional<DatProblem> findOtherEncoding(QByteArrayView bytes) {
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        return DatProblem{int(bytes.first(zero).count('\n')) + 1,
                          QStringLiteral("The DAT holds a zero byte: it is not UTF-8 text (a "
                                         "UTF-16 DAT needs its byte order mark).")};
    QByteArrayView start = bytes;
    if (start.startsWith("\xEF\xBB\xBF"))
        start = start.sliced(3);
    if (!start.startsWith("<?xml"))
        return std::nullopt;
    const qsizetype end = start.indexOf("?>");
    const QByteArrayView declaration = start.first(end < 0 ? start.size() : end);
    const qsizetype at = declaration.indexOf("encoding");
    if (at < 0)
        return std::nullopt;
    QByteArrayView rest = declaration.sliced(at + 8).trimmed();
    if (!rest.startsWith('=') || (rest = rest.sliced(1).trimmed()).isEmpty())
        return std::nullopt; // the reader reports a declaration it cannot read
    const char quote = rest.front();
    const qsizetype close = rest.indexOf(quote, 1);
    if (close < 0)
        return std::nullopt;
    const QByteArrayView encoding = rest.sliced(1, close - 1);
    if (isAsciiCompatible(encoding))
        return std::nullopt;
    return DatProblem{
        1, QStringLiteral("The DAT is written in %1, which is not read: save it as "
                          "UTF-8.")
               .arg(QString::fromLatin1(encoding.first(qMin<qsizetype>(encoding.size(), 40))))};
}

class XmlDatReader {
public:
    explicit XmlDatReader(QByteArrayView bytes)
        // The reader keeps a reference to the bytes only while ReadXmlDat runs.
        : m_bytes(bytes), m_xml(QByteArray::fromRawData(bytes.data(), bytes.size())) {
        // DATs use no namespaces, and Qt 6.4 looks through every namespace declaration in scope
        // for each element: 20,000 nested declarations (600 KB) took 0.45 s with namespace
        // processing and 0.09 s without (BM_ReadNestedNamespaceDeclarations in dat_bench).
        // Names are then read whole, prefix included, so "x:name" is not "name".
        m_xml.setNamespaceProcessing(false);
    }

    DatContents read() {
        if (auto problem = findOtherEncoding(m_bytes))
            return {{}, problem};
        if (auto problem = findCostlyMarkup(m_bytes))
            return {{}, problem};
        if (readRoot())
            readGames();
        // Whatever follows the root must still be well-formed.
        while (!m_problem && !m_xml.atEnd())
            m_xml.readNext();
        if (!m_problem && m_xml.hasError())
            fail(m_xml.errorString());
        if (m_problem)
            return {{}, m_problem, {}};
        for (DatRom& rom : m_roms)
            rom.system = m_system;
        const bool linksClones = m_links.setParents(m_roms);
        return {std::move(m_roms), std::nullopt, std::move(m_skipped), linksClones};
    }

private:
    void fail(const QString& message) { m_problem = DatProblem{line(), message}; }

    /// The line the reader is at. Qt 6.4's reader can count a line break twice (a CDATA section,
    /// then markup cut short at the end: "<x><![CDATA[]]><!DOCTYPE\n" ends on line 3 of 2), so a
    /// line past the last one is the last one.
    int line() const {
        if (m_lastLine == 0) {
            // Each "\n", "\r\n" and lone "\r" ends a line.
            qsizetype breaks = m_bytes.count('\n');
            for (qsizetype at = m_bytes.indexOf('\r'); at >= 0; at = m_bytes.indexOf('\r', at + 1))
                if (at + 1 == m_bytes.size() || m_bytes.at(at + 1) != '\n')
                    ++breaks;
            m_lastLine = int(std::min<qsizetype>(breaks + 1, std::numeric_limits<int>::max()));
        }
        return int(std::min<qint64>(m_xml.lineNumber(), m_lastLine));
    }

    /// Reads up to the root element; true when it is a datafile.
    bool readRoot() {
        while (!m_xml.atEnd()) {
            if (m_xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (m_xml.qualifiedName() == u"datafile")
                return true;
            fail(QStringLiteral("Not a DAT: the root element is <%1>, not <datafile>.")
                     .arg(m_xml.qualifiedName()));
            return false;
        }
        return false;
    }

    void readGames() {
        while (!m_problem && m_xml.readNextStartElement()) {
            if (m_xml.qualifiedName() == u"game")
                readGame();
            else if (m_xml.qualifiedName() == u"header")
                readHeader();
            else
                m_xml.skipCurrentElement();
        }
    }

    /// Takes the header's name: the system the DAT lists games of.
    void readHeader() {
        while (!m_problem && m_xml.readNextStartElement()) {
            if (m_xml.qualifiedName() == u"name")
                m_system = m_xml.readElementText(QXmlStreamReader::SkipChildElements);
            else
                m_xml.skipCurrentElement();
        }
    }

    void readGame() {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        const auto attribute = [&](const char* name) {
            return attributes.value(QLatin1StringView(name)).toString();
        };
        const QString game = attribute("name");
        m_links.addGame(m_roms.size(), game, attribute("id"), attribute("cloneof"),
                        attribute("cloneofid"));
        while (!m_problem && m_xml.readNextStartElement()) {
            if (m_xml.qualifiedName() == u"rom")
                readRom(game);
            m_xml.skipCurrentElement();
        }
    }

    void readRom(const QString& game) {
        DatRom rom;
        rom.game = game;
        for (const QXmlStreamAttribute& attribute : m_xml.attributes()) {
            // A field that cannot be read leaves this ROM out, not the DAT.
            if (auto problem = SetRomField(rom, attribute.qualifiedName(), attribute.value())) {
                m_skipped.append({line(), *problem});
                return;
            }
        }
        m_roms.append(std::move(rom));
    }

    QByteArrayView m_bytes;
    QXmlStreamReader m_xml;
    QList<DatRom> m_roms;
    DatCloneLinks m_links;
    QString m_system;
    QList<DatProblem> m_skipped;
    std::optional<DatProblem> m_problem;
    mutable int m_lastLine = 0; ///< the input's last line, counted when first needed
};

} // namespace

DatContents ReadXmlDat(QByteArrayView bytes) {
    return XmlDatReader(bytes).read();
}

} // namespace vantro
