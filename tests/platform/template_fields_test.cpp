// Templates set component fields from JSON by name; every fault names where it came from and the key.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/internal/json_value.h"
#include "world_fixture.h"

namespace kestrune::test {
namespace {

// Exercises ApplyFields, which writes JSON values into a component's reflected fields, on a
// component with one field of each of six kinds. The reflection functions supply the names that
// JSON keys and enumeration values are matched against, and the world supplies the templates a
// reference may name. One test reads every field back after a good object; the other feeds one bad
// key or value at a time and looks for the expected text in the error.
enum class Level { Level1, Level2, Level3 };
// The unnamed parameter carries no value; its type alone selects the overload for this
// enumeration.
const EnumInfo& ReflectEnum(Level) {
    // The names follow the order of the enumerators, so that the number 2 and the text "Level3"
    // mean the same value. Keep both lists in step.
    static const EnumInfo e{"Level", {"Level1", "Level2", "Level3"}};
    return e;
}

class Tuned : public Behaviour {
    KESTRUNE_COMPONENT(Tuned)
public:
    float maxHP = 1500;
    Level level = Level::Level3;
    std::vector<int> from0;
    Vector3 offset;
    Color tint;
    TemplateRef spark;
};

const TypeInfo& Tuned::StaticType() {
    // These strings are the JSON keys and must match exactly, case included: maxHP is accepted,
    // maxHp is refused.
    static const TypeInfo t = DefineType<Tuned, Behaviour>(
        "Tuned", {Field("maxHP", &Tuned::maxHP), Field("level", &Tuned::level), Field("from0", &Tuned::from0),
                  Field("offset", &Tuned::offset), Field("tint", &Tuned::tint), Field("spark", &Tuned::spark)});
    return t;
}

TEST(TemplateFields, SetsEveryKindByName) {
    World w;
    // Registered before the fields are applied, because a reference to an unknown template name is
    // a fault.
    w.templates.Register({"Spark", [](World& world) -> GameObject& { return world.CreateObject("spark"); }});
    auto& t = w.CreateObject("x").AddComponent<Tuned>();
    std::string error;
    auto j = nlohmann::json::parse(
        R"({"maxHP": 1800, "level": "Level1", "from0": [1, 5, 9], "offset": [0, 1, 0.5], "tint": "#ff8000", "spark": "Spark"})");
    ASSERT_TRUE(ApplyFields(t, j, w, "chars.json, template Player0", error)) << error;
    EXPECT_EQ(t.maxHP, 1800);
    EXPECT_EQ(t.level, Level::Level1);
    EXPECT_EQ(t.from0, (std::vector<int>{1, 5, 9}));
    EXPECT_EQ(t.offset, (Vector3{0, 1, 0.5f}));
    // Green is the middle pair of the colour text, hexadecimal 80, which is 128 of 255.
    EXPECT_FLOAT_EQ(t.tint.g, 128 / 255.0f);
    EXPECT_EQ(t.spark.name, "Spark");
    ASSERT_TRUE(ApplyFields(t, nlohmann::json::parse(R"({"level": 2})"), w, "x", error)) << error;
    EXPECT_EQ(t.level, Level::Level3) << "an enumeration also takes its number";
}

TEST(TemplateFields, FaultsNameTheSourceTheTemplateAndTheKey) {
    struct Case {
        const char* json;
        const char* message;
    };
    for (Case c : {Case{R"({"maxHp": 1})", "chars.json, template Player3: Tuned has no field \"maxHp\""},
                   Case{R"({"maxHP": "lots"})", "Tuned.maxHP (float): expected a number"},
                   Case{R"({"level": "Level9"})", "Tuned.level (Level): \"Level9\" is not a Level"},
                   Case{R"({"from0": [1, "two"]})", "Tuned.from0 (list<int>): item 1: expected a whole number"},
                   Case{R"({"offset": [1, 2]})", "Tuned.offset (Vector3): expected [x, y, z]"},
                   Case{R"({"tint": "orange"})", "Tuned.tint (Color)"},
                   Case{R"({"spark": "Nowhere"})", "no template named \"Nowhere\""}}) {
        // A fresh world and component for each case, so the 1500 checked below is the default and
        // not left over from an earlier case.
        World w;
        auto& t = w.CreateObject("x").AddComponent<Tuned>();
        std::string error;
        EXPECT_FALSE(ApplyFields(t, nlohmann::json::parse(c.json), w, "chars.json, template Player3", error)) << c.json;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.json << " -> " << error;
        EXPECT_EQ(t.maxHP, 1500) << "a refused value leaves the field as it was";
    }
}

}  // namespace
}  // namespace kestrune::test
