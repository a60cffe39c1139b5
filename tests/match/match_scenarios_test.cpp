// Every match scenario file, run in the test World: the match controller, the camera, the HUD and
// the flow between scenes against fighters that only stand. The same files also run against the
// game's own content through `kestrune scenario`.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <vector>

#include "support/fight_world.h"

namespace kestrune::test {
namespace {

std::vector<std::string> MatchScenarioFiles() {
    std::vector<std::string> files;
    std::filesystem::path dir = std::filesystem::path(KESTRUNE_SOURCE_DIR) / "tests" / "scenarios";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("match_", 0) == 0 && entry.path().extension() == ".kscn") files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

class MatchScenario : public ::testing::TestWithParam<std::string> {};

TEST_P(MatchScenario, HoldsInTheTestWorld) {
    FightWorld m;
    std::ostringstream out;
    ScenarioRunner runner(*m.world, out);
    bool ran = runner.RunFile(GetParam());
    EXPECT_TRUE(ran) << out.str();
    EXPECT_EQ(runner.failed(), 0) << out.str();
    EXPECT_GT(runner.passed(), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, MatchScenario, ::testing::ValuesIn(MatchScenarioFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string stem = std::filesystem::path(info.param).stem().string();
                             std::replace_if(
                                 stem.begin(), stem.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
                             return stem;
                         });

}  // namespace
}  // namespace kestrune::test
