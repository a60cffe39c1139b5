// ReadyForGameplay: the developer's test entry. Its start button stores the fighter, opponent and
// stage numbers and the death field typed by the tester, asks for the Ultra preset and loads the
// "GameplayTest" fight at once. Depends on behaviour.h and the text field.
#pragma once

#include "platform/behaviour.h"
#include "platform/object.h"

namespace kestrune {

class TextField;

class ReadyForGameplay : public Behaviour {
    KESTRUNE_COMPONENT(ReadyForGameplay)
public:
    Ref<TextField> idPlayerText, idEnemyText, idStageText, deathText;

    void ButtonEnterGameplay();
};

// The whole number a field holds, or 0 (with `ok` false) when it holds none.
int ParseFieldInt(const std::string& text, bool& ok);

}  // namespace kestrune
