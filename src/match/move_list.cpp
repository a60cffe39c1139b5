// Writing the move list from the follow-up lists.
#include "match/move_list.h"

#include <algorithm>

namespace kestrune {

namespace {

// Builds the move list by a depth-first walk over the follow-up lists. MoveChains starts one walk
// per distinct opener, and From grows a single shared chain through the list of its last action,
// storing a copy where nothing new can follow. The text functions turn such chains into lines, and
// they take the button names from ButtonForAction, so a step's label is decided in one place.
struct Walk {
    const std::array<std::vector<int>, 10>& lists;
    size_t maxChains;
    size_t maxLength;
    std::vector<std::vector<int>> chains;

    void From(std::vector<int>& chain) {
        if (chains.size() >= maxChains) return;
        int last = chain.back();
        bool extended = false;
        // The lists are indexed 0 to 9, so this range check keeps a Skill (10) from reading past
        // the end.
        if (last >= 1 && last <= 9 && chain.size() < maxLength) {
            for (int next : lists[size_t(last)]) {
                if (next < 1 || next > 10 || std::find(chain.begin(), chain.end(), next) != chain.end()) continue;
                if (chains.size() >= maxChains) return;
                // A chain that goes on is not stored at its shorter length: lists[0] = {1},
                // lists[1] = {2, 10} and lists[2] = {1} give {1, 2} and {1, 10}, but not {1}.
                extended = true;
                chain.push_back(next);
                From(chain);
                chain.pop_back();
            }
        }
        // The count is still below maxChains here, because a walk that took no step has stored
        // nothing since the check at the top.
        if (!extended) chains.push_back(chain);
    }
};

}  // namespace

std::string ButtonForAction(int action, const ButtonLabels& labels) {
    if (action >= 1 && action <= 4) return labels.combo1;
    if (action >= 5 && action <= 8) return labels.combo2;
    if (action == 9) return labels.heavy;
    if (action == 10) return labels.skill;
    return "?";
}

std::string ActionName(int action) { return action == 10 ? "Skill" : "Attack" + std::to_string(action); }

std::vector<std::vector<int>> MoveChains(const std::array<std::vector<int>, 10>& lists, size_t maxChains,
                                         size_t maxLength) {
    Walk walk{lists, maxChains, maxLength, {}};
    std::vector<int> openers;
    for (int a : lists[0])
        if (a >= 1 && a <= 10 && std::find(openers.begin(), openers.end(), a) == openers.end()) openers.push_back(a);
    for (int opener : openers) {
        std::vector<int> chain{opener};
        walk.From(chain);
    }
    return walk.chains;
}

std::string DescribeChain(const std::vector<int>& chain, const ButtonLabels& labels) {
    std::string line;
    for (size_t i = 0; i < chain.size(); ++i) {
        if (i) line += " > ";
        line += ActionName(chain[i]) + " (" + ButtonForAction(chain[i], labels) + ")";
    }
    return line;
}

std::string ButtonsOfChain(const std::vector<int>& chain, const ButtonLabels& labels) {
    std::string line;
    for (size_t i = 0; i < chain.size();) {
        // A button pressed several times running reads once with its count.
        const std::string button = ButtonForAction(chain[i], labels);
        // Steps are grouped by label, not by action: for {1, 2, 9} `same` stops at 2, which writes
        // "COMBO 1 x2", and the next group starts at the 9.
        size_t same = i + 1;
        while (same < chain.size() && ButtonForAction(chain[same], labels) == button) ++same;
        if (i) line += " > ";
        line += button;
        if (same - i > 1) line += " x" + std::to_string(same - i);
        i = same;
    }
    return line;
}

std::vector<std::string> MoveListLines(const std::array<std::vector<int>, 10>& lists, const ButtonLabels& labels,
                                       size_t maxChains, size_t maxLength) {
    std::vector<std::string> lines;
    for (const std::vector<int>& chain : MoveChains(lists, maxChains, maxLength))
        lines.push_back(DescribeChain(chain, labels));
    return lines;
}

}  // namespace kestrune
