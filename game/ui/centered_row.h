#pragma once
// Lines up the active children of a rectangle side by side, centred, so a row that hides some of
// its buttons still looks balanced.
#include "engine/core/component.h"
#include "engine/core/fields.h"

namespace tf {

class CenteredRow : public Component {
public:
    float Spacing = 40;

    static void Fields(FieldList<CenteredRow>& f) { f.Add("Spacing", &CenteredRow::Spacing); }

    void Start() override { Arrange(); }
    void LateUpdate() override { Arrange(); }
    void Arrange();
};

}  // namespace tf
