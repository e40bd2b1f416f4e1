#pragma once

#include <QtGlobal>

#include <vector>

namespace vantro {

/// One step of turning a list into another: at `row`, `removeCount` rows are taken out, then
/// `insertedCount` rows are put in: those of the new list from its row `firstInserted` on.
/// Rows count in the list as the steps before it left it.
struct ListChange {
    qsizetype row = 0;
    qsizetype removeCount = 0;
    qsizetype firstInserted = 0;
    qsizetype insertedCount = 0;
    friend bool operator==(const ListChange&, const ListChange&) = default;
};

/// The steps, in row order, that turn `from` into `to`. Both lists are sorted by `before` (a
/// strict total order) and hold no text twice. A run of equal texts costs only their
/// comparison for equality; `before` is asked only where the lists differ, so lists that differ
/// in a few places are compared in one quick pass. Any list with size() and operator[] will do.
template <typename List, typename Before>
std::vector<ListChange> SortedListDiff(const List& from, const List& to, const Before& before) {
    std::vector<ListChange> steps;
    qsizetype i = 0;   // in `from`
    qsizetype j = 0;   // in `to`
    qsizetype row = 0; // in the list as the steps so far left it
    // The step at `row`, begun when the last step is not there already.
    const auto stepAt = [&]() -> ListChange& {
        if (steps.empty() || steps.back().row + steps.back().insertedCount != row)
            steps.push_back({row, 0, j, 0});
        return steps.back();
    };
    const qsizetype fromSize = from.size();
    const qsizetype toSize = to.size();
    while (i < fromSize || j < toSize) {
        if (i < fromSize && j < toSize && from[i] == to[j]) {
            ++i;
            ++j;
            ++row;
        } else if (j == toSize || (i < fromSize && before(from[i], to[j]))) {
            // from[i] is gone. Removals come before the insertions of their step.
            ListChange& step = stepAt();
            if (step.insertedCount != 0)
                steps.push_back({row, 0, j, 0});
            ++steps.back().removeCount;
            ++i;
        } else {
            ListChange& step = stepAt();
            if (step.insertedCount == 0)
                step.firstInserted = j;
            ++step.insertedCount;
            ++j;
            ++row;
        }
    }
    return steps;
}

} // namespace vantro
