#include "game/data/save_load_helper.h"

#include <system_error>

#include "engine/platform/file_io.h"

namespace tf {

std::filesystem::path SaveLoadHelper::BakPath(const std::filesystem::path& path) {
    std::filesystem::path bak = path;
    std::string ext = path.extension().string();
    bak.replace_extension();
    bak += ext + "_bak";
    return bak;
}

bool SaveLoadHelper::WriteText(const std::string& text, const std::filesystem::path& path) {
    std::string error;
    if (!WriteFileAtomic(path, text, &error)) {
        Log::Error("Error on Save file - " + path.string());
        Log::Error(error);
        return false;
    }
    return true;
}

bool SaveLoadHelper::SafeSaveWith(const std::filesystem::path& fileName, const std::function<bool()>& save) {
    std::filesystem::path bak = BakPath(fileName);
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(fileName, ec)) && !IsPlainFile(fileName)) {
        // A pipe would stall the copy and a link would copy what it points at: only a regular
        // file is worth a backup, anything else is replaced by the save.
        Log::Warning("Not backing up " + fileName.string() + ": not a regular file");
    } else if (std::filesystem::exists(fileName, ec)) {
        std::string error;
        // Without a fresh backup the old version would be the only copy while the new one is
        // written; better not to write at all and try again at the next save.
        if (!CopyFileAtomic(fileName, bak, &error)) {
            Log::Error("Error on Save file - " + fileName.string());
            Log::Error(error);
            return false;
        }
    }
    if (save()) return true;
    if (std::filesystem::exists(fileName, ec)) std::filesystem::remove(fileName, ec);
    if (std::filesystem::exists(bak, ec)) {
        std::filesystem::rename(bak, fileName, ec);
        if (ec) Log::Error("Cannot restore " + fileName.string() + " from its backup: " + ec.message());
    }
    return false;
}

bool SaveLoadHelper::ReadText(const std::filesystem::path& path, std::string& text) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return false;
    std::string error;
    if (!ReadWholeFile(path, text, &error)) {
        LoadError(path, error);
        return false;
    }
    return true;
}

void SaveLoadHelper::LoadError(const std::filesystem::path& path, const std::string& message) {
    Log::Error("Error on Load file - " + path.string());
    Log::Error(message);
}

}  // namespace tf
