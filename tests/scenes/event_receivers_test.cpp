// The animation events the fighters answer, checked against the operation tables of the behaviours
// the fighter templates really carry: every event a shipped clip calls is in the event vocabulary,
// and every event of the vocabulary has a receiver with the argument it takes on every fighter
// template, except the known gaps listed below. A gap that gains a receiver fails too, so the list
// only ever shrinks.
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "content/event_vocabulary.h"
#include "platform/game_object.h"
#include "platform/type_info.h"
#include "platform/world.h"
#include "support/shipped_content.h"

namespace kestrune::test {
namespace {

namespace fs = std::filesystem;

// Events the shipped clips call that no behaviour of the fighter templates declares yet (none at
// the moment). Remove an entry in the commit that gives it a receiver.
constexpr std::array<std::string_view, 0> kKnownEventGaps{};

bool IsKnownGap(std::string_view event) {
    for (std::string_view gap : kKnownEventGaps)
        if (gap == event) return true;
    return false;
}

// Every event name the shipped clip files call, read straight from the files.
std::set<std::string> EventsTheClipsCall() {
    std::set<std::string> called;
    for (const auto& entry : fs::directory_iterator(fs::path(KESTRUNE_SOURCE_DIR) / "data" / "animation" / "clips")) {
        std::ifstream in(entry.path());
        nlohmann::json file = nlohmann::json::parse(in, nullptr, false);
        EXPECT_FALSE(file.is_discarded()) << entry.path();
        if (file.is_discarded()) continue;
        for (const auto& [name, clip] : file.at("clips").items())
            for (const auto& event : clip.value("events", nlohmann::json::array()))
                called.insert(event.at("function").get<std::string>());
    }
    return called;
}

OperationInfo::Arg ArgOf(EventArg arg) {
    switch (arg) {
        case EventArg::Int: return OperationInfo::Arg::Int;
        case EventArg::Float: return OperationInfo::Arg::Float;
        case EventArg::None: break;
    }
    return OperationInfo::Arg::None;
}

TEST(EventReceivers, EveryEventTheClipsCallHasAReceiverOnEveryFighterTemplate) {
    ASSERT_TRUE(Shipped());
    std::set<std::string> called = EventsTheClipsCall();
    ASSERT_FALSE(called.empty());
    for (const std::string& event : called)
        EXPECT_TRUE(FindFighterEvent(event)) << "the clips call " << event << ", which is not in the event vocabulary";

    // Per event: the templates on which no behaviour declares it.
    std::map<std::string, std::vector<std::string>> missing;
    std::unique_ptr<World> world = ShippedGameWorld();
    for (const char* side : {"Player", "Enemy", "Online"}) {
        for (int i = 0; i < int(Shipped()->characters.size()); ++i) {
            std::string name = side + std::to_string(i);
            GameObject* fighter = world->Instantiate(name, {}, Quaternion::Identity());
            ASSERT_TRUE(fighter) << name;
            for (const EventSignature& event : FighterEventVocabulary()) {
                const OperationInfo* receiver = nullptr;
                for (const auto& component : fighter->components())
                    if (!receiver) receiver = component->Type().FindOperation(event.name);
                if (!receiver) {
                    missing[event.name].push_back(name);
                } else {
                    EXPECT_EQ(receiver->arg, ArgOf(event.arg))
                        << name << ": " << event.name << " takes another argument";
                }
            }
            world->Destroy(fighter);
        }
    }
    for (const EventSignature& event : FighterEventVocabulary()) {
        auto gap = missing.find(event.name);
        if (IsKnownGap(event.name)) {
            EXPECT_TRUE(gap != missing.end())
                << event.name << " has a receiver on every fighter template now: remove it "
                << "from kKnownEventGaps";
        } else if (gap != missing.end()) {
            ADD_FAILURE() << "no behaviour of " << gap->second.front() << " (and " << gap->second.size() - 1
                          << " more templates) declares " << event.name
                          << (called.count(event.name) ? ", which the shipped clips call" : "");
        }
    }
    for (std::string_view gap : kKnownEventGaps)
        EXPECT_TRUE(FindFighterEvent(gap)) << gap << " is listed as a gap but is no event of the vocabulary";
}

}  // namespace
}  // namespace kestrune::test
