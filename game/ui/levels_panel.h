#pragma once
// The level cards of one planet, dealt over three rows.
#include <array>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "game/core/coroutine_manager.h"
#include "game/data/game_data.h"
#include "game/effects/showhide/base_show_hide.h"

namespace tf {

class Text;
class Button;
class Toggle;
class LocalizedText;
class GameObject;

class LevelInfoView : public Component {
public:
    Ref<tf::Button> Button;
    Ref<LocalizedText> NumberText;
    Ref<GameObject> StarsGroup;
    std::vector<Ref<Toggle>> Stars;
    Ref<GameObject> LockScreen;
    Ref<Text> UnlockStarsCount;
    Ref<BaseShowHide> Effect;
    // Raised with the level's name key.
    Event<LevelInfoView, const std::string&> Clicked;

    static void Fields(FieldList<LevelInfoView>& f);
    void Awake() override;
    void OnDestroy() override;

    void Init(const std::string& numberTextId, int32_t starsCount, bool locked, int32_t unlockStarsCount,
              Callback onClick);
    // A locked card never takes taps.
    void Interactable(bool value);
    bool Locked() const { return _lock; }

private:
    void OnButton();
    bool _lock = false;
    std::string _number;
    Callback _onClick;
};

class LevelsPanel : public BaseShowHide {
public:
    static constexpr int RowsCount = 3;
    float ViewDelay = 0.05f;
    // Distance between card centres in a row, the row centred; 0 leaves the cards where they are.
    float CardSpacing = 0;
    Event<LevelsPanel, const LevelData*> LevelClicked;

    static void Fields(FieldList<LevelsPanel>& f);

    // Levels per row for n levels: q each, the middle one more for a remainder of 1, the outer
    // two one more each for a remainder of 2.
    static std::array<size_t, RowsCount> RowSizes(size_t n);

    void Prepare();
    void Init(const std::string& planetId, const std::vector<LevelData>& levels);
    void Interactable(bool value);
    // Cards in use, row by row.
    const std::array<std::vector<Ref<LevelInfoView>>, RowsCount>& Rows() const { return _rows; }
    GameObject* EmptyLevel() const { return _emptyLevel.Get(); }

    void OnDisable() override { StopDelays(); }

protected:
    void OnShow(Callback onCompleted) override;
    void OnHide(Callback onCompleted) override;
    void OnSetShown() override;
    void OnSetHidden() override;
    void OnStop() override { StopDelays(); }

private:
    std::vector<Ref<LevelInfoView>> InUse() const;
    void StopDelays();
    void ShowCheck();
    void HideCheck();

    std::vector<Ref<LevelInfoView>> _firstRowLevels, _secondRowLevels, _thirdRowLevels;
    Ref<GameObject> _emptyLevel;
    std::array<const std::vector<Ref<LevelInfoView>>*, RowsCount> _rowArrays{};
    std::array<std::vector<Ref<LevelInfoView>>, RowsCount> _rows;
    std::vector<CoroutineLink> _delays;
    Callback _onComplete;
};

}  // namespace tf
