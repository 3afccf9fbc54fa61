#pragma once
// The best flight of each level, kept as a replay of the craft's pose and flames for every physics
// step, to be flown beside the player as a ghost. One file per level, "Ghosts/<scene>.ghost" in
// the data folder, apart from the planet files; nothing here ever touches a save.
//
// Which flight is best: more stars first, then the shorter time. The level's best time (its
// fastest won flight) is kept in the preference store, "best_time_<scene>".
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tf {

enum GhostFlame : uint8_t { GhostEngine = 1, GhostLeft = 2, GhostRight = 4 };

struct GhostFrame {
    float x = 0, y = 0;
    float angle = 0;  // degrees
    uint8_t flames = 0;
    bool operator==(const GhostFrame&) const = default;
};

struct GhostFlight {
    std::string scene;
    int stars = 0;
    float time = 0;  // seconds of the flight, as the level timer counts them
    std::vector<GhostFrame> frames;
};

// True when a flight with these stars and time beats the kept one (or there is none).
bool IsBetterFlight(int stars, float time, const GhostFlight* kept);

class GhostStore {
public:
    static constexpr const char* Directory = "Ghosts";
    static constexpr const char* Extension = ".ghost";
    static constexpr int Format = 1;

    // Only scene names that can name a file ("Moon1"); empty otherwise.
    static std::filesystem::path PathOf(const std::string& scene);

    // The level's ghost. A damaged, truncated or foreign file is moved aside ("….ghost_bad") and a
    // ghost of another game version is dropped, each with a log line; either way there is none.
    static std::optional<GhostFlight> Load(const std::string& scene);
    // Writes the flight crash-safely; false (logged) when it could not.
    static bool Save(const GhostFlight& flight);
    // Keeps the flight when it beats the kept one; true when it was kept.
    static bool Offer(const GhostFlight& flight);

    static std::string Encode(const GhostFlight& flight);
    enum class Verdict { Ok, Damaged, OtherVersion };
    // Checks everything: the format, the version, the scene, every frame.
    static Verdict Decode(const std::string& text, const std::string& scene, GhostFlight* out, std::string* why);

    // The level's fastest won flight in seconds, if there was one.
    static std::optional<float> BestTime(const std::string& scene);
    // Keeps `seconds` when it beats the best time; true when it did.
    static bool OfferBestTime(const std::string& scene, float seconds);
    static std::string BestTimeKey(const std::string& scene);
};

}  // namespace tf
