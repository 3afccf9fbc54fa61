/*
 * Keeps one replay per scene as a JSON file and the scene's shortest time as a preference; the two
 * are judged apart, so the time may come from another flight than the ghost. Offer runs the whole
 * path for a ghost: Load reads the file and has Decode judge it, IsBetterFlight compares, and Save
 * writes what Encode makes. Encode and Decode must change together, since Decode refuses a file
 * that lacks what it expects. A file that fails Decode is cleared out of the way by Load, so the
 * next flight offered for that scene meets no rival.
 */
#include "game/data/ghost_store.h"

#include <cctype>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/file_io.h"
#include "engine/platform/preferences.h"
#include "game/data/player_data.h"

namespace tf {

// Against a kept flight of 2 stars in 30 s, 3 stars in 45 s wins, 2 stars in 29.5 s wins, and 2
// stars in 30 s loses: a full tie keeps the old one.
bool IsBetterFlight(int stars, float time, const GhostFlight* kept) {
    if (!kept) return true;
    if (stars != kept->stars) return stars > kept->stars;
    return time < kept->time;
}

std::filesystem::path GhostStore::PathOf(const std::string& scene) {
    if (!PlayerData::IsValidPlanetId(scene)) return {};
    return DataFolder::Path() / Directory / (scene + Extension);
}

std::string GhostStore::Encode(const GhostFlight& flight) {
    nlohmann::json frames = nlohmann::json::array();
    // Each frame becomes an array of four numbers in this order, which Decode reads back by
    // position.
    for (const GhostFrame& f : flight.frames) frames.push_back({f.x, f.y, f.angle, f.flames});
    const nlohmann::json j = {{"format", Format},   {"version", Application::Version()},
                              {"scene", flight.scene}, {"stars", flight.stars},
                              {"time", flight.time},   {"frames", std::move(frames)}};
    return j.dump();
}

GhostStore::Verdict GhostStore::Decode(const std::string& text, const std::string& scene, GhostFlight* out,
                                       std::string* why) {
    auto damaged = [&](const std::string& reason) {
        if (why) *why = reason;
        return Verdict::Damaged;
    };
    // With exceptions turned off, broken text gives a discarded value instead of a throw.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return damaged("not JSON (damaged or cut short)");
    // Each contains test must come before its lookup, because j is const and reading a missing key
    // from a const object is undefined.
    if (!j.is_object() || !j.contains("format") || j["format"] != Format) return damaged("not a ghost of this game");
    if (!j.contains("version") || !j["version"].is_string()) return damaged("no game version");
    // The version is compared before the scene, stars and frames, so a ghost of another version
    // may lay those out differently and still counts as OtherVersion, not Damaged.
    if (j["version"].get<std::string>() != Application::Version()) {
        if (why) *why = "made by game version " + j["version"].get<std::string>();
        return Verdict::OtherVersion;
    }
    if (!j.contains("scene") || j["scene"] != scene) return damaged("not a ghost of " + scene);
    if (!j.contains("stars") || !j["stars"].is_number_integer()) return damaged("no stars");
    if (!j.contains("time") || !j["time"].is_number()) return damaged("no time");
    if (!j.contains("frames") || !j["frames"].is_array() || j["frames"].empty()) return damaged("no frames");
    GhostFlight flight;
    flight.scene = scene;
    flight.stars = j["stars"].get<int>();
    flight.time = j["time"].get<float>();
    if (flight.stars < 0 || flight.stars > 3 || !std::isfinite(flight.time) || flight.time < 0)
        return damaged("stars or time out of range");
    flight.frames.reserve(j["frames"].size());
    for (const auto& f : j["frames"]) {
        // The flames are a set of GhostFlame bits, so 7 is all three together; 5 means GhostEngine
        // and GhostRight.
        if (!f.is_array() || f.size() != 4 || !f[0].is_number() || !f[1].is_number() || !f[2].is_number() ||
            !f[3].is_number_unsigned() || f[3].get<unsigned>() > 7)
            return damaged("frame " + std::to_string(flight.frames.size()) + " is not a pose");
        GhostFrame g{f[0].get<float>(), f[1].get<float>(), f[2].get<float>(), static_cast<uint8_t>(f[3].get<unsigned>())};
        // Tested after narrowing, since a number such as 1e300 is finite in JSON but does not fit
        // a float.
        if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.angle))
            return damaged("frame " + std::to_string(flight.frames.size()) + " is not a pose");
        flight.frames.push_back(g);
    }
    // The caller's flight is written only here, so a refused file leaves it untouched.
    if (out) *out = std::move(flight);
    return Verdict::Ok;
}

std::optional<GhostFlight> GhostStore::Load(const std::string& scene) {
    const std::filesystem::path path = PathOf(scene);
    std::error_code ec;
    // symlink_status does not follow links, so a link to nowhere counts as present and is cleared
    // away below like a damaged file.
    if (path.empty() || !std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return std::nullopt;
    std::string text, error;
    GhostFlight flight;
    std::string why;
    // Starting from Damaged sends a file that cannot be read down the same path as one that cannot
    // be decoded.
    Verdict verdict = Verdict::Damaged;
    if (!ReadWholeFile(path, text, &error)) {
        why = "unreadable: " + error;
    } else {
        verdict = Decode(text, scene, &flight, &why);
    }
    switch (verdict) {
        case Verdict::Ok: return flight;
        case Verdict::OtherVersion:
            std::filesystem::remove(path, ec);
            Log::Info("Ghost " + path.string() + " dropped: " + why);
            return std::nullopt;
        case Verdict::Damaged: {
            std::filesystem::path aside = path;
            aside += "_bad";
            // One bad file is kept per scene, the latest. The rename sets ec anew, so the test
            // after it sees only the rename's result.
            std::filesystem::remove(aside, ec);
            std::filesystem::rename(path, aside, ec);
            // If the file cannot be moved it is deleted, so that later loads do not trip over it
            // again.
            if (ec) std::filesystem::remove(path, ec);
            Log::Warning("Ghost " + path.string() + " moved aside to " + aside.filename().string() + ": " + why);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool GhostStore::Save(const GhostFlight& flight) {
    const std::filesystem::path path = PathOf(flight.scene);
    // Decode calls a flight without frames damaged, so such a flight is not written at all.
    if (path.empty() || flight.frames.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::string error;
    if (!WriteFileAtomic(path, Encode(flight), &error)) {
        Log::Warning("Ghost " + path.string() + " not written: " + error);
        return false;
    }
    return true;
}

bool GhostStore::Offer(const GhostFlight& flight) {
    const std::optional<GhostFlight> kept = Load(flight.scene);
    // When Load finds nothing usable the pointer is null and the new flight wins whatever its
    // stars and time.
    if (!IsBetterFlight(flight.stars, flight.time, kept ? &*kept : nullptr)) return false;
    return Save(flight);
}

std::string GhostStore::BestTimeKey(const std::string& scene) {
    std::string key = "best_time_" + scene;
    // "Moon1" gives "best_time_moon1", so names differing only in case share a time. The cast to
    // unsigned char is needed because tolower is undefined for negative values.
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

std::optional<float> GhostStore::BestTime(const std::string& scene) {
    const std::optional<float> t = Preferences::FindFloat(BestTimeKey(scene));
    // A stored value that is zero, negative or not finite counts as no time, so OfferBestTime can
    // replace it.
    if (!t || !std::isfinite(*t) || *t <= 0) return std::nullopt;
    return t;
}

bool GhostStore::OfferBestTime(const std::string& scene, float seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return false;
    const std::optional<float> best = BestTime(scene);
    if (best && *best <= seconds) return false;
    Preferences::SetFloat(BestTimeKey(scene), seconds);
    Preferences::Flush();
    return true;
}

}  // namespace tf
