#pragma once
// One achievement as designers describe it: its identifier (on the online service and as the local
// key), its two icons and its two texts.
#include <string>

#include "engine/core/asset.h"
#include "engine/core/fields.h"

namespace tf {

class AchievementData : public DataAsset {
public:
    std::string AchievementID;
    // Pictures or vector shapes under content/.
    std::string UnlockedIcon;
    std::string LockedIcon;
    std::string HeaderTextID;
    std::string DescriptionTextID;

    static void Fields(FieldList<AchievementData>& f) {
        f.Add("AchievementID", &AchievementData::AchievementID);
        f.Add("UnlockedIcon", &AchievementData::UnlockedIcon);
        f.Add("LockedIcon", &AchievementData::LockedIcon);
        f.Add("HeaderTextID", &AchievementData::HeaderTextID);
        f.Add("DescriptionTextID", &AchievementData::DescriptionTextID);
    }
};

}  // namespace tf
