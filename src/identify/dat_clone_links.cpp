#include "identify/dat_clone_links.h"

#include <QHash>

#include <algorithm>

namespace vantro {

namespace {

/// Where a name's link leads: to another name of the DAT (the index of its first game), nowhere,
/// or to a name that no game of the DAT has.
constexpr int NoLink = -1;
constexpr int OutsideLink = -2;

} // namespace

void DatCloneLinks::addGame(qsizetype firstRom, const QString& name, const QString& id,
                            const QString& cloneOf, const QString& cloneOfId) {
    m_games.push_back({name, id, cloneOf, cloneOfId, firstRom});
    m_anyLink = m_anyLink || !cloneOf.isEmpty() || !cloneOfId.isEmpty();
}

bool DatCloneLinks::setParents(QList<DatRom>& roms) const {
    if (!m_anyLink)
        return false;
    const auto count = int(m_games.size());
    // The first game of each name and of each id: inserted from the last, the first stays.
    QHash<QString, int> byName;
    QHash<QString, int> byId;
    byName.reserve(count);
    for (int g = count - 1; g >= 0; --g) {
        byName.insert(m_games[std::size_t(g)].name, g);
        if (!m_games[std::size_t(g)].id.isEmpty())
            byId.insert(m_games[std::size_t(g)].id, g);
    }
    // The games of one name are one game: its first game stands for it, and its link is the
    // first that one of them writes (a link to the name itself is none).
    std::vector<int> nameOf(std::size_t(count), 0);
    std::vector<int> next(std::size_t(count), NoLink);
    std::vector<const QString*> outside(std::size_t(count), nullptr); ///< with OutsideLink
    for (int g = 0; g < count; ++g) {
        const Game& game = m_games[std::size_t(g)];
        const int name = byName.value(game.name);
        nameOf[std::size_t(g)] = name;
        if (next[std::size_t(name)] != NoLink)
            continue;
        const auto byIdAt = game.cloneOfId.isEmpty() ? byId.cend() : byId.constFind(game.cloneOfId);
        const int parent =
            byIdAt == byId.cend() ? NoLink : byName.value(m_games[std::size_t(*byIdAt)].name);
        if (parent != NoLink && parent != name) {
            next[std::size_t(name)] = parent;
        } else if (!game.cloneOf.isEmpty() && game.cloneOf != game.name) {
            const auto byNameAt = byName.constFind(game.cloneOf);
            next[std::size_t(name)] = byNameAt == byName.cend() ? OutsideLink : *byNameAt;
            outside[std::size_t(name)] = &game.cloneOf;
        }
    }

    // Each name is walked once: a walk stops at a name whose top is known, at the end of the
    // links, or where it meets itself (a circle), and every name on the way gets that top.
    enum class State : quint8 { Unseen, OnPath, Done };
    std::vector<State> state(std::size_t(count), State::Unseen);
    std::vector<const QString*> top(std::size_t(count), nullptr);
    std::vector<int> path;
    for (int start = 0; start < count; ++start) {
        if (nameOf[std::size_t(start)] != start || state[std::size_t(start)] == State::Done)
            continue;
        path.clear();
        const QString* head = nullptr;
        for (int g = start;;) {
            const auto at = std::size_t(g);
            if (state[at] == State::Done) {
                head = top[at];
                break;
            }
            if (state[at] == State::OnPath) {
                // The circle is the path from g on; its member read first is its top (a name
                // counts as read where its first game is).
                const auto member = std::find(path.cbegin(), path.cend(), g);
                head = &m_games[std::size_t(*std::min_element(member, path.cend()))].name;
                break;
            }
            state[at] = State::OnPath;
            path.push_back(g);
            if (next[at] >= 0) {
                g = next[at];
                continue;
            }
            head = next[at] == OutsideLink ? outside[at] : &m_games[at].name;
            break;
        }
        for (const int member : path) {
            state[std::size_t(member)] = State::Done;
            top[std::size_t(member)] = head;
        }
    }

    bool anyParent = false;
    for (int g = 0; g < count; ++g) {
        const Game& game = m_games[std::size_t(g)];
        const QString& head = *top[std::size_t(nameOf[std::size_t(g)])];
        if (head == game.name)
            continue;
        anyParent = true;
        const qsizetype end = g + 1 < count ? m_games[std::size_t(g) + 1].firstRom : roms.size();
        for (qsizetype r = game.firstRom; r < end; ++r)
            roms[r].parent = head;
    }
    return anyParent;
}

} // namespace vantro
