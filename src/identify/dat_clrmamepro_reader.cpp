// The ClrMamePro text form of DAT: blocks of "key value" pairs in parentheses. One pass over the
// tokens, with a depth counter for skipped groups, so nesting costs no stack.

#include "identify/dat_clone_links.h"
#include "identify/dat_file.h"
#include "identify/dat_rom_fields.h"

#include <QStringDecoder>

namespace vantro {

namespace {

constexpr qsizetype LongestTokenShown = 40;

struct Token {
    enum class Kind { Open, Close, Text, End };
    Kind kind = Kind::End;
    QByteArrayView text; ///< of a Text token, without its quotes
    int line = 1;
};

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

/// Splits the bytes into tokens. A quoted text that is not closed ends the tokens with a problem.
class Tokenizer {
public:
    explicit Tokenizer(QByteArrayView bytes) : m_bytes(bytes) {
        if (m_bytes.startsWith("\xEF\xBB\xBF"))
            m_at = 3;
    }

    Token next() {
        while (m_at < m_bytes.size() && isSpace(m_bytes[m_at])) {
            if (m_bytes[m_at] == '\n')
                ++m_line;
            ++m_at;
        }
        Token token;
        token.line = m_line;
        if (m_at == m_bytes.size())
            return token;
        if (m_bytes[m_at] == '"') {
            const qsizetype end = m_bytes.indexOf('"', m_at + 1);
            if (end < 0) {
                m_problem = DatProblem{m_line, QStringLiteral("A quoted text starts here and is "
                                                              "never closed.")};
                m_at = m_bytes.size();
                return token;
            }
            token.kind = Token::Kind::Text;
            token.text = m_bytes.sliced(m_at + 1, end - m_at - 1);
            m_line += int(token.text.count('\n'));
            m_at = end + 1;
            return token;
        }
        const qsizetype start = m_at;
        while (m_at < m_bytes.size() && !isSpace(m_bytes[m_at]))
            ++m_at;
        token.text = m_bytes.sliced(start, m_at - start);
        if (token.text == "(")
            token.kind = Token::Kind::Open;
        else if (token.text == ")")
            token.kind = Token::Kind::Close;
        else
            token.kind = Token::Kind::Text;
        return token;
    }

    const std::optional<DatProblem>& problem() const { return m_problem; }

private:
    QByteArrayView m_bytes;
    qsizetype m_at = 0;
    int m_line = 1;
    std::optional<DatProblem> m_problem;
};

/// A token as a message shows it: quoted, cut short when long, odd characters replaced.
QString shown(QByteArrayView text) {
    QString result = QString::fromUtf8(text.first(qMin(text.size(), LongestTokenShown)));
    for (QChar& c : result)
        if (!c.isPrint())
            c = QChar::ReplacementCharacter;
    result.prepend(u'"');
    result.append(text.size() > LongestTokenShown ? QStringLiteral("…\"") : QStringLiteral("\""));
    return result;
}

class ClrMameProReader {
public:
    explicit ClrMameProReader(QByteArrayView bytes) : m_tokens(bytes) {}

    DatContents read() {
        readBlocks();
        if (m_tokens.problem())
            m_problem = m_tokens.problem();
        if (m_problem)
            return {{}, m_problem, {}};
        for (DatRom& rom : m_roms)
            rom.system = m_system;
        const bool linksClones = m_links.setParents(m_roms);
        return {std::move(m_roms), std::nullopt, std::move(m_skipped), linksClones};
    }

private:
    void fail(int line, const QString& message) {
        if (!m_problem)
            m_problem = DatProblem{line, message};
    }

    /// A group's closing parenthesis was not found before the end.
    void failUnclosed(int openLine, QStringView what) {
        fail(openLine, QStringLiteral("The %1 opened here is never closed.").arg(what));
    }

    void readBlocks() {
        while (!m_problem) {
            const Token key = m_tokens.next();
            if (key.kind == Token::Kind::End)
                return;
            if (key.kind != Token::Kind::Text) {
                fail(key.line, QStringLiteral("Expected the name of a block, found \"%1\".")
                                   .arg(QChar(key.kind == Token::Kind::Open ? u'(' : u')')));
                return;
            }
            const Token open = m_tokens.next();
            if (open.kind != Token::Kind::Open) {
                fail(open.kind == Token::Kind::End ? key.line : open.line,
                     QStringLiteral("Expected \"(\" after %1.").arg(shown(key.text)));
                return;
            }
            if (key.text == "game")
                readGame(open.line);
            else if (key.text == "clrmamepro")
                readHeader(open.line);
            else
                skipGroup(open.line, u"block");
        }
    }

    /// Skips what is left of a group whose "(" was read, nested groups included.
    void skipGroup(int openLine, QStringView what) {
        int depth = 1;
        while (true) {
            const Token token = m_tokens.next();
            switch (token.kind) {
            case Token::Kind::Open:
                ++depth;
                break;
            case Token::Kind::Close:
                if (--depth == 0)
                    return;
                break;
            case Token::Kind::Text:
                break;
            case Token::Kind::End:
                failUnclosed(openLine, what);
                return;
            }
        }
    }

    /// Reads the next "key value" pair of a group: false when the group ends (or fails).
    /// `value` is an Open token when the value is a group, which the caller reads or skips.
    bool nextPair(int openLine, QStringView what, Token& key, Token& value) {
        key = m_tokens.next();
        if (key.kind == Token::Kind::Close)
            return false;
        if (key.kind == Token::Kind::End) {
            failUnclosed(openLine, what);
            return false;
        }
        if (key.kind == Token::Kind::Open) {
            fail(key.line, QStringLiteral("Expected a key in the %1, found \"(\".").arg(what));
            return false;
        }
        value = m_tokens.next();
        if (value.kind == Token::Kind::End) {
            failUnclosed(openLine, what);
            return false;
        }
        if (value.kind == Token::Kind::Close) {
            fail(value.line, QStringLiteral("The key %1 has no value.").arg(shown(key.text)));
            return false;
        }
        return true;
    }

    /// Takes the header's name: the system the DAT lists games of.
    void readHeader(int openLine) {
        Token key;
        Token value;
        while (!m_problem && nextPair(openLine, u"block", key, value)) {
            if (value.kind == Token::Kind::Open)
                skipGroup(value.line, u"group");
            else if (key.text == "name")
                m_system = decoded(value.text);
        }
    }

    void readGame(int openLine) {
        const qsizetype firstRom = m_roms.size();
        QString game;
        QString id;
        QString cloneOf;
        QString cloneOfId;
        Token key;
        Token value;
        while (!m_problem && nextPair(openLine, u"game", key, value)) {
            if (key.text == "rom") {
                if (value.kind == Token::Kind::Open) {
                    readRom(value.line);
                } else if (value.text.startsWith('(')) {
                    // "rom (name": the group is there, but its first key is not told apart.
                    m_skipped.append({value.line, QStringLiteral("Expected a space after the "
                                                                 "\"(\" of rom.")});
                    skipGroup(value.line, u"rom");
                } else {
                    fail(value.line, QStringLiteral("Expected \"(\" after rom."));
                }
            } else if (value.kind == Token::Kind::Open) {
                skipGroup(value.line, u"group");
            } else if (key.text == "name") {
                game = decoded(value.text);
            } else if (key.text == "id") {
                id = decoded(value.text);
            } else if (key.text == "cloneof") {
                cloneOf = decoded(value.text);
            } else if (key.text == "cloneofid") {
                cloneOfId = decoded(value.text);
            }
        }
        // The name and the links may come after the ROMs.
        for (qsizetype i = firstRom; i < m_roms.size(); ++i)
            m_roms[i].game = game;
        m_links.addGame(firstRom, game, id, cloneOf, cloneOfId);
    }

    /// Reads a ROM's group; a field that cannot be read leaves the ROM out, not the DAT.
    void readRom(int openLine) {
        DatRom rom;
        std::optional<DatProblem> spoiled;
        Token key;
        Token value;
        const auto decode = [this](QByteArrayView text) { return decoded(text); };
        while (!m_problem && nextPair(openLine, u"rom", key, value)) {
            if (value.kind == Token::Kind::Open) {
                skipGroup(value.line, u"group");
                continue;
            }
            auto problem = SetRomField(rom, key.text, value.text, decode);
            if (problem && !spoiled)
                spoiled = DatProblem{value.line, *problem};
        }
        if (m_problem)
            return;
        if (spoiled)
            m_skipped.append(*spoiled);
        else
            m_roms.append(std::move(rom));
    }

    /// The text of a token. QString::fromUtf8 would drop a byte order mark at its start.
    QString decoded(QByteArrayView text) { return m_utf8.decode(text); }

    Tokenizer m_tokens;
    QStringDecoder m_utf8{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                    QStringDecoder::Flag::ConvertInitialBom};
    QList<DatRom> m_roms;
    DatCloneLinks m_links;
    QString m_system;
    QList<DatProblem> m_skipped;
    std::optional<DatProblem> m_problem;
};

} // namespace

DatContents ReadClrMameProDat(QByteArrayView bytes) {
    return ClrMameProReader(bytes).read();
}

} // namespace vantro
