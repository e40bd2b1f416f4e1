#include "common/sorted_list_steps.h"

namespace vantro {

std::vector<ListStep>
SortedListSteps(const QStringList& from, const QStringList& to,
                const std::function<bool(const QString&, const QString&)>& before) {
    std::vector<ListStep> steps;
    qsizetype i = 0;   // in `from`
    qsizetype j = 0;   // in `to`
    qsizetype row = 0; // in the list as the steps so far left it
    // The step at `row`, begun when the last step is not there already.
    const auto stepAt = [&]() -> ListStep& {
        if (steps.empty() || steps.back().row + steps.back().inserted.size() != row)
            steps.push_back({row, 0, {}});
        return steps.back();
    };
    while (i < from.size() || j < to.size()) {
        if (i < from.size() && j < to.size() && from[i] == to[j]) {
            ++i;
            ++j;
            ++row;
        } else if (j == to.size() || (i < from.size() && before(from[i], to[j]))) {
            // from[i] is gone. Removals come before the insertions of their step.
            ListStep& step = stepAt();
            if (!step.inserted.isEmpty())
                steps.push_back({row, 0, {}});
            ++steps.back().removeCount;
            ++i;
        } else {
            stepAt().inserted << to[j];
            ++j;
            ++row;
        }
    }
    return steps;
}

} // namespace vantro
