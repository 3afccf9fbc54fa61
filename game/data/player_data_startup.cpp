// Progress is read before the first scene and written when the game quits or loses focus.
#include "engine/core/runtime.h"
#include "game/data/player_data.h"

namespace tf {

void PlayerData::Initialize() {
    if (Runtime* rt = Runtime::Current()) {
        rt->Quitting.Add([] { PlayerData::Save(); });
        rt->FocusChanged.Add([](bool focused) { PlayerData::OnFocusChanged(focused); });
    }
    Load();
}

}  // namespace tf
