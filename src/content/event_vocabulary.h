// The operations fighter clips may call by name, with the argument each takes: the fighter
// controllers answer exactly these animation events, so any other name in a clip is a content
// fault (a misspelt event would otherwise just do nothing in a fight). Depends on value.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/value.h"

namespace kestrune {

enum class EventArg { None, Int, Float };

struct EventSignature {
    const char* name;
    EventArg arg;
    int minInt = 0, maxInt = 0;        // EventArg::Int: the values the operation understands
    float minFloat = 0, maxFloat = 0;  // EventArg::Float
};

const std::vector<EventSignature>& FighterEventVocabulary();
const EventSignature* FindFighterEvent(std::string_view name);
// False with a reason when `argument` is not what the event takes (kind or range).
bool CheckEventArgument(const EventSignature& signature, const Value& argument, std::string& why);

}  // namespace kestrune
