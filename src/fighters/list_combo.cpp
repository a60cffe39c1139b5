// The follow-up lists and their reflection table.
#include "fighters/list_combo.h"

#include "platform/reflect.h"

namespace kestrune {

// Registers the ten follow-up lists as reflected fields and maps a state number to its list,
// giving null outside 0 to 9 so that callers can treat it as no list.
const TypeInfo& ListCombo::StaticType() {
    using L = ListCombo;
    static const TypeInfo t = DefineType<L, Component>(
        "ListCombo",
        {KESTRUNE_FIELD(L, from0), KESTRUNE_FIELD(L, from1), KESTRUNE_FIELD(L, from2), KESTRUNE_FIELD(L, from3),
         KESTRUNE_FIELD(L, from4), KESTRUNE_FIELD(L, from5), KESTRUNE_FIELD(L, from6), KESTRUNE_FIELD(L, from7),
         KESTRUNE_FIELD(L, from8), KESTRUNE_FIELD(L, from9)});
    return t;
}

std::vector<int>* ListCombo::From(int index) {
    std::vector<int>* const lists[] = {&from0, &from1, &from2, &from3, &from4, &from5, &from6, &from7, &from8, &from9};
    return index >= 0 && index <= 9 ? lists[index] : nullptr;
}

// The cast lets both overloads share one table; the list still comes back const.
const std::vector<int>* ListCombo::From(int index) const { return const_cast<ListCombo*>(this)->From(index); }

}  // namespace kestrune
