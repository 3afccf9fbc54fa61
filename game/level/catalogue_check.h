#pragma once
// The catalogue of planets and levels against the scene list, checked once at start-up: a level
// that names no scene could only fail when a player taps it, and a level scene no planet lists
// can never be played.
#include <string>
#include <vector>

#include "engine/core/fields.h"

namespace tf {

class GameData;
class ProjectSettings;

// Every fault with the file and field it is in; none for a sound catalogue.
std::vector<LoadError> CheckCatalogue(const GameData& data, const ProjectSettings& project,
                                      const std::string& contentDir);
// The same for the content folder of the run, when it has a catalogue.
std::vector<LoadError> CheckContentCatalogue();

}  // namespace tf
