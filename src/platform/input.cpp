// The input model's frame edges and key names.
#include "platform/input.h"

namespace kestrune {

namespace {
// Turns key changes queued by devices into per-frame state, and converts between key names and
// codes. QueueKey passes a device key through keyMap_ and queues the result; BeginFrame replays
// that queue into held_, down_ and up_, which then stay fixed until its next call. The name
// functions do arithmetic on KeyCode, so A to Z, Alpha0 to Alpha9 and F1 to F12 must each stay
// consecutive in the enum.
struct NamedKey {
    const char* name;
    KeyCode key;
};
const NamedKey kNamed[] = {
    {"Escape", KeyCode::Escape},
    {"Space", KeyCode::Space},
    {"Return", KeyCode::Return},
    {"Backspace", KeyCode::Backspace},
    {"Tab", KeyCode::Tab},
    {"Left", KeyCode::LeftArrow},
    {"Right", KeyCode::RightArrow},
    {"Up", KeyCode::UpArrow},
    {"Down", KeyCode::DownArrow},
    {"LeftShift", KeyCode::LeftShift},
    {"RightShift", KeyCode::RightShift},
    {"LeftControl", KeyCode::LeftControl},
    {"RightControl", KeyCode::RightControl},
    {"LeftAlt", KeyCode::LeftAlt},
    {"RightAlt", KeyCode::RightAlt},
    {"Mouse0", KeyCode::Mouse0},
    {"Mouse1", KeyCode::Mouse1},
    {"PadA", KeyCode::PadA},
    {"PadB", KeyCode::PadB},
    {"PadX", KeyCode::PadX},
    {"PadY", KeyCode::PadY},
    {"PadLB", KeyCode::PadLeftShoulder},
    {"PadRB", KeyCode::PadRightShoulder},
};
}  // namespace

KeyCode KeyFromName(std::string_view name) {
    if (name.size() == 1) {
        char c = name[0];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c >= 'A' && c <= 'Z') return KeyCode(int(KeyCode::A) + (c - 'A'));
        if (c >= '0' && c <= '9') return KeyCode(int(KeyCode::Alpha0) + (c - '0'));
    }
    // A lone "F" was taken as a letter above, so at least one more character follows here. "F12"
    // builds n = 1, then 12, and returns F1 + 11; "F0" and "F13" give None.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
        int n = 0;
        for (size_t i = 1; i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9') return KeyCode::None;
            n = n * 10 + (name[i] - '0');
        }
        if (n >= 1 && n <= 12) return KeyCode(int(KeyCode::F1) + n - 1);
        return KeyCode::None;
    }
    for (const NamedKey& k : kNamed)
        if (name == k.name) return k.key;
    return KeyCode::None;
}

std::string KeyName(KeyCode key) {
    int k = int(key);
    if (k >= int(KeyCode::A) && k <= int(KeyCode::Z)) return std::string(1, char('A' + k - int(KeyCode::A)));
    if (k >= int(KeyCode::Alpha0) && k <= int(KeyCode::Alpha9))
        return std::string(1, char('0' + k - int(KeyCode::Alpha0)));
    if (k >= int(KeyCode::F1) && k <= int(KeyCode::F12)) return "F" + std::to_string(k - int(KeyCode::F1) + 1);
    for (const NamedKey& n : kNamed)
        if (n.key == key) return n.name;
    return "None";
}

std::array<KeyCode, Input::kKeys> Input::IdentityMap() {
    std::array<KeyCode, kKeys> map{};
    for (size_t k = 0; k < kKeys; ++k) map[k] = KeyCode(k);
    return map;
}

void Input::SetKeyMap(const std::vector<std::pair<KeyCode, KeyCode>>& physicalToLogical) {
    ReleaseAll();
    keyMap_ = IdentityMap();
    // When a physical key is listed twice, the later pair wins.
    for (const auto& [physical, logical] : physicalToLogical)
        if (physical != KeyCode::None && physical != KeyCode::Count && logical != KeyCode::Count)
            keyMap_[Index(physical)] = logical;
}

void Input::QueueKey(KeyCode key, bool down) {
    if (key == KeyCode::None || key == KeyCode::Count) return;
    // Mapped when queued, not when applied, so a change already in the queue keeps its meaning if
    // the map changes before BeginFrame.
    key = keyMap_[Index(key)];
    if (key == KeyCode::None) return;
    queuedKeys_.push_back({key, down});
}

void Input::ReleaseAll() {
    // held_ is indexed by logical codes, so these releases go straight into the queue; QueueKey
    // would map them a second time.
    for (size_t k = 0; k < kKeys; ++k)
        if (held_[k]) queuedKeys_.push_back({KeyCode(k), false});
}

void Input::BeginFrame() {
    down_.fill(false);
    up_.fill(false);
    // Replayed in order, so a press and release queued within one frame set both down_ and up_ and
    // leave held_ false. A repeated down for a held key sets no new down_.
    for (const KeyChange& c : queuedKeys_) {
        size_t k = Index(c.key);
        if (c.down && !held_[k]) down_[k] = true;
        if (!c.down && held_[k]) up_[k] = true;
        held_[k] = c.down;
    }
    queuedKeys_.clear();
    // The swap makes the queued events current and hands back last frame's buffer, which the clear
    // empties for reuse.
    pointers_.swap(queuedPointers_);
    queuedPointers_.clear();
    text_.swap(queuedText_);
    queuedText_.clear();
}

namespace {
template <class F>
bool Button(std::string_view name, F&& key) {
    // Keys nothing else uses: a click or a modifier must never change the render scale.
    if (name == "Fire1") return key(KeyCode::F7);
    if (name == "Fire2") return key(KeyCode::F8);
    return false;
}
}  // namespace

bool Input::GetButton(std::string_view name) const {
    return Button(name, [&](KeyCode k) { return GetKey(k); });
}
bool Input::GetButtonDown(std::string_view name) const {
    return Button(name, [&](KeyCode k) { return GetKeyDown(k); });
}
bool Input::GetButtonUp(std::string_view name) const {
    return Button(name, [&](KeyCode k) { return GetKeyUp(k); });
}

}  // namespace kestrune
