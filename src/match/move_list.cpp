// Writing the move list from the follow-up lists.
#include "match/move_list.h"

#include <algorithm>

namespace kestrune {

namespace {

struct Walk {
    const std::array<std::vector<int>, 10>& lists;
    size_t maxChains;
    size_t maxLength;
    std::vector<std::vector<int>> chains;

    void From(std::vector<int>& chain) {
        if (chains.size() >= maxChains) return;
        int last = chain.back();
        bool extended = false;
        if (last >= 1 && last <= 9 && chain.size() < maxLength) {
            for (int next : lists[size_t(last)]) {
                if (next < 1 || next > 10 || std::find(chain.begin(), chain.end(), next) != chain.end()) continue;
                if (chains.size() >= maxChains) return;
                extended = true;
                chain.push_back(next);
                From(chain);
                chain.pop_back();
            }
        }
        if (!extended) chains.push_back(chain);
    }
};

}  // namespace

const char* ButtonForAction(int action) {
    if (action >= 1 && action <= 4) return "COMBO 1";
    if (action >= 5 && action <= 8) return "COMBO 2";
    if (action == 9) return "HEAVY";
    if (action == 10) return "SKILL";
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

std::string DescribeChain(const std::vector<int>& chain) {
    std::string line;
    for (size_t i = 0; i < chain.size(); ++i) {
        if (i) line += " > ";
        line += ActionName(chain[i]) + " (" + ButtonForAction(chain[i]) + ")";
    }
    return line;
}

std::string ButtonsOfChain(const std::vector<int>& chain) {
    std::string line;
    for (size_t i = 0; i < chain.size();) {
        // A button pressed several times running reads once with its count.
        size_t same = i + 1;
        while (same < chain.size() && ButtonForAction(chain[same]) == std::string(ButtonForAction(chain[i]))) ++same;
        if (i) line += " > ";
        line += ButtonForAction(chain[i]);
        if (same - i > 1) line += " x" + std::to_string(same - i);
        i = same;
    }
    return line;
}

std::vector<std::string> MoveListLines(const std::array<std::vector<int>, 10>& lists, size_t maxChains,
                                       size_t maxLength) {
    std::vector<std::string> lines;
    for (const std::vector<int>& chain : MoveChains(lists, maxChains, maxLength)) lines.push_back(DescribeChain(chain));
    return lines;
}

}  // namespace kestrune
