// Stepping through the stage list.
#include "frontend/chang_stage.h"

#include "platform/game_object.h"
#include "platform/reflect.h"

namespace kestrune {

// Advances idStage with wrap-around and then sets each listed object active or inactive to match.
// With three stages, 2 steps to 0; an empty list keeps the index at 0, and null entries are
// skipped.
const TypeInfo& ChangStage::StaticType() {
    static const TypeInfo t = DefineType<ChangStage, Behaviour>(
        "ChangStage", {KESTRUNE_FIELD(ChangStage, idStage), KESTRUNE_FIELD(ChangStage, stages)},
        {Operation("ChangStageGameplay", &ChangStage::ChangStageGameplay)});
    return t;
}

void ChangStage::ChangStageGameplay() {
    idStage = idStage + 1 >= int(stages.size()) ? 0 : idStage + 1;
    for (size_t i = 0; i < stages.size(); ++i)
        if (stages[i]) stages[i]->SetActive(int(i) == idStage);
}

}  // namespace kestrune
