// The follow-up lists and their reflection table.
#include "fighters/list_combo.h"

#include "platform/reflect.h"

namespace kestrune {

const TypeInfo& ListCombo::StaticType() {
    using L = ListCombo;
    static const TypeInfo t = DefineType<L, Component>(
        "ListCombo", {Field("from0", &L::from0), Field("from1", &L::from1), Field("from2", &L::from2),
                      Field("from3", &L::from3), Field("from4", &L::from4), Field("from5", &L::from5),
                      Field("from6", &L::from6), Field("from7", &L::from7), Field("from8", &L::from8),
                      Field("from9", &L::from9)});
    return t;
}

std::vector<int>* ListCombo::From(int index) {
    std::vector<int>* const lists[] = {&from0, &from1, &from2, &from3, &from4,
                                       &from5, &from6, &from7, &from8, &from9};
    return index >= 0 && index <= 9 ? lists[index] : nullptr;
}

const std::vector<int>* ListCombo::From(int index) const {
    return const_cast<ListCombo*>(this)->From(index);
}

}  // namespace kestrune
