// Every fighter built from the shipped content carries its own file's values: each stat of its
// StatusCharacter block, its ten follow-up lists and its controller's speeds and knockdown attack,
// read here straight from data/characters/ and compared with the built template's fields, on both
// sides, with no error logged. A field renamed in the code or the content fails here by name.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "fighters/list_combo.h"
#include "fighters/status_character.h"
#include "platform/game_object.h"
#include "platform/reflect.h"
#include "platform/world.h"
#include "support/shipped_content.h"

namespace kestrune::test {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// The character files by index, read as plain JSON.
std::map<int, json> CharacterFiles() {
    std::map<int, json> files;
    for (const auto& entry : fs::directory_iterator(fs::path(KESTRUNE_SOURCE_DIR) / "data" / "characters")) {
        if (entry.path().extension() != ".json" || entry.path().stem() == "shared") continue;
        std::ifstream in(entry.path());
        json j = json::parse(in, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << entry.path();
        if (!j.is_discarded()) files[j.at("index").get<int>()] = j;
    }
    return files;
}

// A reflected field against a value of the file: numbers within float rounding, names exactly.
void ExpectField(const Component& component, const std::string& name, const json& expected) {
    const FieldInfo* field = component.Type().FindField(name);
    ASSERT_TRUE(field) << component.Type().name << " has no field " << name;
    Value found = field->get(component);
    if (expected.is_number()) {
        ASSERT_TRUE(found.IsNumber()) << name;
        EXPECT_NEAR(found.AsFloat(), expected.get<float>(), 1e-4f) << name;
    } else if (expected.is_string()) {
        EXPECT_EQ(found.s, expected.get<std::string>()) << name;  // a string, or an enumeration by name
    } else {
        ADD_FAILURE() << name << ": a kind of value this test does not compare";
    }
}

TEST(ShippedFighters, EveryFighterCarriesItsFilesValues) {
    ASSERT_TRUE(Shipped());
    std::map<int, json> files = CharacterFiles();
    ASSERT_EQ(files.size(), 16u);
    std::unique_ptr<World> world = ShippedGameWorld();
    for (const auto& [index, file] : files) {
        for (const char* side : {"Player", "Enemy"}) {
            std::string name = side + std::to_string(index);
            SCOPED_TRACE(name);
            GameObject* fighter = world->Instantiate(name, {}, Quaternion::Identity());
            ASSERT_TRUE(fighter);
            const StatusCharacter* stats = fighter->GetComponent<StatusCharacter>();
            const ListCombo* combos = fighter->GetComponent<ListCombo>();
            const Component* controller = fighter->GetComponent(side);
            ASSERT_TRUE(stats && combos && controller);
            for (const auto& [key, value] : file.at("StatusCharacter").items()) ExpectField(*stats, key, value);
            for (const auto& [key, value] : file.at("fighter").items()) ExpectField(*controller, key, value);
            for (int k = 0; k < 10; ++k) {
                std::vector<int> expected = file.at("ListCombo").at("from" + std::to_string(k)).get<std::vector<int>>();
                EXPECT_EQ(*combos->From(k), expected) << "from" << k;
            }
        }
    }
    for (const std::string& line : world->log.Recent()) EXPECT_EQ(line.rfind("error", 0), std::string::npos) << line;
}

}  // namespace
}  // namespace kestrune::test
