#pragma once
// What a full load shows while a level scene loads: the header, the task with its dispatcher and,
// when the level has them, the tutorial pictures.
#include <string>
#include <utility>
#include <vector>

namespace tf {

struct LoadingData {
    std::string Header;
    std::string Content;
    std::string DispatcherName;
    // Picture paths; empty when the level has none.
    std::vector<std::string> TutorialFrames;

    LoadingData(std::string header, std::string content, std::string dispatcherName)
        : Header(std::move(header)), Content(std::move(content)), DispatcherName(std::move(dispatcherName)) {}
    LoadingData(std::string header, std::string content, std::string dispatcherName,
                std::vector<std::string> tutorialFrames)
        : Header(std::move(header)),
          Content(std::move(content)),
          DispatcherName(std::move(dispatcherName)),
          TutorialFrames(std::move(tutorialFrames)) {}
};

}  // namespace tf
