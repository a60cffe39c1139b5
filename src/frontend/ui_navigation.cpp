// Keyboard and pad navigation over a screen's panels.
#include "frontend/ui_navigation.h"

#include <algorithm>

#include "frontend/text_field.h"
#include "platform/button.h"
#include "platform/game_object.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/reflect.h"
#include "platform/slider.h"
#include "platform/world.h"

namespace kestrune {

// Moves a focus over rows of buttons and sliders and turns key presses into clicks and value
// steps. Panels are registered once and addressed by index; a stack of those indices holds the
// open ones, and the last entry has the focus. LateUpdate drives it all: it first brings the stack
// in line with what is shown, then runs through the reasons to ignore keys, and only then moves,
// presses or goes back. Each panel remembers its own row and column, while the single ring borrows
// the outline of the focused control's image and must give it back.
NavItem::NavItem(Button* b) : button(b) {}
NavItem::NavItem(Slider* s) : slider(s) {}

// An item holding neither a live button nor a live slider counts as unusable, so the focus passes
// over it.
bool NavItem::IsUsable() const {
    if (Button* b = button.Get()) return b->IsUsable();
    if (Slider* s = slider.Get()) return s->IsUsable();
    return false;
}

// A slider without an image of its own shows the ring on its "Handle" child; with neither, the
// result is null and no ring is drawn.
Image* NavItem::RingImage() const {
    if (Button* b = button.Get()) return b->TargetImage();
    Slider* s = slider.Get();
    if (!s) return nullptr;
    if (Image* own = s->gameObject().GetComponent<Image>()) return own;
    GameObject* handle = s->gameObject().FindChild("Handle");
    return handle ? handle->GetComponent<Image>() : nullptr;
}

const TypeInfo& UINavigation::StaticType() {
    static const TypeInfo t = DefineType<UINavigation, Behaviour>(
        "UINavigation",
        {KESTRUNE_FIELD(UINavigation, ringColor), KESTRUNE_FIELD(UINavigation, blocker),
         Field("ringShown", &UINavigation::ringShown_)},
        {});
    return t;
}

// The index returned is the panel's handle for good, since panels are never removed. The panel
// joins the stack at the next RefreshStack, not here.
int UINavigation::AddPanel(GameObject* root, Button* back) {
    Panel p;
    p.screen = root == nullptr;
    p.root = root;
    p.back = back;
    panels_.push_back(std::move(p));
    return int(panels_.size()) - 1;
}

void UINavigation::AddRow(int panel, std::vector<NavItem> items) {
    // Empty rows are refused, so each stored row has at least one item.
    if (panel < 0 || panel >= int(panels_.size()) || items.empty()) return;
    panels_[size_t(panel)].rows.push_back(std::move(items));
}

void UINavigation::ClearRows(int panel) {
    if (panel < 0 || panel >= int(panels_.size())) return;
    // The ring goes first, while its image can still get its outline back. A screen panel left
    // without rows closes at the next RefreshStack; refilled before that, it keeps its place in
    // the stack.
    if (TopPanel() == panel) HideRing();
    Panel& p = panels_[size_t(panel)];
    p.rows.clear();
    p.row = p.column = 0;
}

bool UINavigation::PanelOpen() const {
    for (int i : stack_)
        if (!panels_[size_t(i)].screen) return true;
    return false;
}

bool UINavigation::BackTaken() const {
    if (stack_.empty()) return false;
    const Panel& top = panels_[size_t(stack_.back())];
    return !top.screen && top.back;
}

// Null when the panel has no rows. The pointer refers into the row itself, so it must not be kept
// across changes to the rows.
const NavItem* UINavigation::Current(const Panel& p) const {
    if (p.row < 0 || p.row >= int(p.rows.size())) return nullptr;
    const std::vector<NavItem>& r = p.rows[size_t(p.row)];
    if (p.column < 0 || p.column >= int(r.size())) return nullptr;
    return &r[size_t(p.column)];
}

// Null also when the focus is on a slider; FocusedSlider is the counterpart.
Button* UINavigation::FocusedButton() const {
    if (stack_.empty()) return nullptr;
    const NavItem* item = Current(panels_[size_t(stack_.back())]);
    return item && item->IsUsable() ? item->button.Get() : nullptr;
}

Slider* UINavigation::FocusedSlider() const {
    if (stack_.empty()) return nullptr;
    const NavItem* item = Current(panels_[size_t(stack_.back())]);
    return item && item->IsUsable() ? item->slider.Get() : nullptr;
}

void UINavigation::FocusFirstUsable(Panel& p) {
    for (size_t r = 0; r < p.rows.size(); ++r)
        for (size_t c = 0; c < p.rows[r].size(); ++c)
            if (p.rows[r][c].IsUsable()) {
                p.row = int(r);
                p.column = int(c);
                return;
            }
    // With nothing usable the focus rests on the first item, so callers still have to check
    // IsUsable.
    p.row = p.column = 0;
}

// Works on a covered panel too, which shows the new focus once it is on top again. On a closed
// panel the choice is lost, because opening resets the focus.
bool UINavigation::Focus(Component* control) {
    for (size_t i = 0; i < panels_.size(); ++i) {
        Panel& p = panels_[i];
        for (size_t r = 0; r < p.rows.size(); ++r)
            for (size_t c = 0; c < p.rows[r].size(); ++c) {
                const NavItem& item = p.rows[r][c];
                if (item.button.Get() != control && item.slider.Get() != control) continue;
                p.row = int(r);
                p.column = int(c);
                if (ringShown_ && TopPanel() == int(i)) ShowRing(&item);
                return true;
            }
    }
    return false;
}

void UINavigation::RefreshStack() {
    const int frame = world().time.frameCount;
    // Closed panels leave the stack; newly shown ones go on top in the order they were added.
    for (size_t i = 0; i < panels_.size(); ++i) {
        Panel& p = panels_[i];
        // A panel whose object was destroyed stays closed.
        bool open = p.screen ? !p.rows.empty() : p.root && p.root->activeInHierarchy();
        // Only a change is handled, so a panel that stays open keeps its place and its focus, also
        // while another covers it.
        if (open == p.open) continue;
        p.open = open;
        if (open) {
            p.openedFrame = p.screen ? -1 : frame;  // the screen was not opened by a key
            FocusFirstUsable(p);
            stack_.push_back(int(i));
        } else {
            // Removes the index wherever it stands: closing a covered panel leaves the top one
            // alone.
            stack_.erase(std::remove(stack_.begin(), stack_.end(), int(i)), stack_.end());
        }
    }
}

// The stack must not be empty. Both directions wrap around and skip unusable controls; if none is
// found, the focus stays.
void UINavigation::Move(int dRow, int dColumn) {
    Panel& p = panels_[size_t(stack_.back())];
    if (p.rows.empty()) return;
    const int rows = int(p.rows.size());
    if (dRow != 0) {
        for (int step = 1; step <= rows; ++step) {
            // The second modulo keeps the result positive: from row 0 of 3, one step up is (-1 +
            // 3) % 3 = 2. The last step returns to the starting row.
            int r = ((p.row + dRow * step) % rows + rows) % rows;
            const std::vector<NavItem>& row = p.rows[size_t(r)];
            // The nearest usable control to the column we are in.
            int best = -1;
            // The comparison is strict, so on a tie the left one wins: from column 2, with columns
            // 1 and 3 usable, the focus goes to 1.
            for (int c = 0; c < int(row.size()); ++c)
                if (row[size_t(c)].IsUsable() && (best < 0 || std::abs(c - p.column) < std::abs(best - p.column)))
                    best = c;
            if (best >= 0) {
                p.row = r;
                p.column = best;
                return;
            }
        }
        return;
    }
    const std::vector<NavItem>& row = p.rows[size_t(std::clamp(p.row, 0, rows - 1))];
    const int columns = int(row.size());
    // Stops before coming round to the starting column, so a row of one never moves.
    for (int step = 1; step < columns; ++step) {
        int c = ((p.column + dColumn * step) % columns + columns) % columns;
        if (row[size_t(c)].IsUsable()) {
            p.column = c;
            return;
        }
    }
}

void UINavigation::ShowRing(const NavItem* item) {
    Image* image = item ? item->RingImage() : nullptr;
    // Already ringed: going on would be needless, and saving the outline without HideRing first
    // would store the ring's colour as the original.
    if (image == ringImage_.Get() && image) return;
    HideRing();
    if (!image) return;
    ringImage_ = image;
    // Saved after HideRing, since there is one slot for the old look and the previous image has to
    // be restored from it first.
    savedOutline = image->outlineColor;
    savedOutlineWidth = image->outlineWidth;
    image->outlineColor = ringColor;
    image->outlineWidth = kRingWidth;
}

void UINavigation::HideRing() {
    if (Image* image = ringImage_.Get()) {
        image->outlineColor = savedOutline;
        image->outlineWidth = savedOutlineWidth;
    }
    ringImage_ = nullptr;
}

// Looks at all buttons of the panel, not just the focused one, because a click can start typing in
// a field that has no focus.
bool UINavigation::FieldTakesKeys(const Panel& p) const {
    for (const std::vector<NavItem>& row : p.rows)
        for (const NavItem& item : row)
            if (Button* b = item.button.Get())
                if (TextField* field = b->gameObject().GetComponent<TextField>(); field && field->TakesKeys())
                    return true;
    return false;
}

void UINavigation::OnEnable() { enabledFrame_ = world().time.frameCount; }

void UINavigation::OnDisable() {
    HideRing();
    ringShown_ = false;
}

void UINavigation::LateUpdate() {
    RefreshStack();
    const Input& in = world().input;
    // Done before the early returns below, so a pointer hides the ring even while the blocker is
    // shown.
    if (!in.pointerEvents().empty()) {
        ringShown_ = false;
        HideRing();
    }
    if (stack_.empty() || (blocker && blocker->activeInHierarchy())) return;
    // Frame 0 is exempt: there, being enabled is the normal start and not a return.
    if (enabledFrame_ == world().time.frameCount && world().time.frameCount > 0) return;
    Panel& top = panels_[size_t(stack_.back())];
    if (top.openedFrame == world().time.frameCount) {
        if (ringShown_) ShowRing(Current(top));
        return;
    }
    if (FieldTakesKeys(top)) {
        if (ringShown_) ShowRing(Current(top));
        return;
    }
    // A control that stopped being usable hands the focus on.
    const NavItem* current = Current(top);
    if (!current || !current->IsUsable()) FocusFirstUsable(top);

    const bool up = in.GetKeyDown(KeyCode::UpArrow), down = in.GetKeyDown(KeyCode::DownArrow);
    const bool left = in.GetKeyDown(KeyCode::LeftArrow), right = in.GetKeyDown(KeyCode::RightArrow);
    const bool press = in.GetKeyDown(KeyCode::Return) || in.GetKeyDown(KeyCode::PadA);
    const bool back = in.GetKeyDown(KeyCode::Escape) || in.GetKeyDown(KeyCode::PadB);

    // Comes before the ring check, so back works on the first press, even with no ring showing. It
    // also wins over any other key of the same frame.
    if (back) {
        if (Button* b = top.back.Get()) b->Click();
        // The click may have closed this panel or opened another, so the stack is rebuilt and the
        // top looked up afresh instead of using `top`.
        RefreshStack();
        if (ringShown_ && !stack_.empty()) ShowRing(Current(panels_[size_t(stack_.back())]));
        return;
    }
    if (!(up || down || left || right || press)) {
        if (ringShown_) ShowRing(Current(top));
        return;
    }
    // This holds for Return and pad A as well: with the ring hidden they press nothing until the
    // next time.
    if (!ringShown_) {
        // The first key only shows where the focus is.
        ringShown_ = true;
        ShowRing(Current(top));
        return;
    }
    // Runs before Left / Right and the press, which then act on the newly focused control. If Up
    // and Down fall in one frame, Up wins.
    if (up || down) Move(up ? -1 : 1, 0);
    if (left || right) {
        const NavItem* item = Current(top);
        // A usable slider takes Left / Right as steps of 0.05, so 0.5 becomes 0.55, and the focus
        // stays on it.
        if (Slider* s = item && item->IsUsable() ? item->slider.Get() : nullptr)
            s->SetValue(s->value() + (right ? kSliderStep : -kSliderStep));
        else Move(0, right ? 1 : -1);
    }
    if (press) {
        // Fetched again because the moves above may have changed the focus.
        const NavItem* item = Current(top);
        if (Button* b = item && item->IsUsable() ? item->button.Get() : nullptr) b->Click();
    }
    // The ring follows in the same frame when the press opened or closed a panel.
    RefreshStack();
    if (!stack_.empty()) ShowRing(Current(panels_[size_t(stack_.back())]));
}

}  // namespace kestrune
