#pragma once

#include <QStringList>

#include <functional>
#include <vector>

namespace vantro {

/// One step of turning a list into another: at `row`, `removeCount` rows are taken out, then
/// `inserted` are put in. Rows count in the list as the steps before it left it.
struct ListStep {
    qsizetype row = 0;
    qsizetype removeCount = 0;
    QStringList inserted;
};

/// The steps, in row order, that turn `from` into `to`. Both lists are sorted by `before` (a
/// strict total order) and hold no text twice. A run of equal texts costs only their
/// comparison for equality; `before` is asked only where the lists differ, so lists that differ
/// in a few places are compared in one quick pass.
std::vector<ListStep>
SortedListSteps(const QStringList& from, const QStringList& to,
                const std::function<bool(const QString&, const QString&)>& before);

} // namespace vantro
