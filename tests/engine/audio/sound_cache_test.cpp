// Synthesised sounds kept on disk in the data folder: written once, read back as the same samples,
// and a cache file that does not check out is ignored and written again.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/sound_synth.h"
#include "engine/core/log.h"
#include "tests/support/test_world.h"
#include "tests/support/temp_data_folder.h"

namespace tf {
namespace {

// The noise layer has a fixed seed, so separate syntheses must give equal samples; the tests
// compare them exactly.
const std::string kDescription = R"({ "duration": 0.25, "volume": 0.8, "layers": [
    { "source": "noise", "color": "brown", "seed": 7, "filter": { "type": "lowpass", "cutoff": 900 } },
    { "source": "tone", "wave": "saw", "frequency": 180, "frequency_end": 90 } ] })";

// `fresh` is the reference: samples synthesised straight from the description, against which the
// clips from LoadAudioClip are checked. `world` is declared after `folder`, so it is built once
// the folder exists and is gone before the folder is.
class SoundCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Sounds are shared in memory by description, and these tests use the same one, so a clip
        // left by an earlier test could be returned without the disk being read.
        ClearSynthesizedSounds();
        sound = (folder.Path() / "blip.json").string();
        std::ofstream(sound) << kDescription;
        std::vector<LoadError> faults;
        FieldContext c("blip.json", &faults);
        ASSERT_TRUE(SynthesizeSound(kDescription, fresh, c)) << JoinErrors(faults);
        // The path comes from the description's text, not the sound's name, so it is known before
        // anything is loaded.
        file = SoundCacheFile(folder.Path() / "sound-cache", kDescription);
    }
    void TearDown() override { ClearSynthesizedSounds(); }
    // A load that forgets what this run holds in memory, as a new start would.
    ClipPtr LoadAsNewRun() {
        // The order matters: clearing first makes the load look beyond memory, and waiting last
        // lets the caller inspect the cache file straight away.
        ClearSynthesizedSounds();
        ClipPtr clip = LoadAudioClip(sound);
        WaitForSoundCacheWrites();
        return clip;
    }
    // Tells a replaced file from an untouched one even when their bytes are equal. A file that
    // cannot be read by stat gives 0.
    static ino_t Inode(const std::filesystem::path& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
    }

    test::TempDataFolder folder;
    test::TestWorld world;
    std::string sound;
    AudioClip fresh;
    std::filesystem::path file;
};

TEST_F(SoundCacheTest, TheFirstLoadWritesTheFileAndALaterRunReadsTheSameSamples) {
    // Captures both loads, so the zero count at the end also says that a cache file which does not
    // exist yet is no cause for a warning.
    LogCapture log;
    ClipPtr first = LoadAsNewRun();
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_EQ(file.filename().string().find("-v" + std::to_string(kSoundSynthVersion) + ".pcm") != std::string::npos,
              true);
    EXPECT_EQ(first->samples, fresh.samples);
    const ino_t written = Inode(file);
    ClipPtr later = LoadAsNewRun();
    EXPECT_EQ(later->samples, fresh.samples);
    // The clip is named after the path it was loaded from, not after the cache file.
    EXPECT_EQ(later->name, sound);
    EXPECT_EQ(Inode(file), written) << "a good cache file is read, not written again";
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u);
}

TEST_F(SoundCacheTest, TheSameDescriptionUnderAnotherNameIsSharedInMemory) {
    const std::string twin = (folder.Path() / "twin.json").string();
    std::ofstream(twin) << kDescription;
    ClipPtr a = LoadAsNewRun();
    // Loaded without clearing memory first, unlike LoadAsNewRun, because the sharing is what is
    // tested.
    ClipPtr b = LoadAudioClip(twin);
    EXPECT_EQ(b->name, twin);
    EXPECT_EQ(b->samples, a->samples);
    EXPECT_EQ(LoadAudioClip(sound), a);  // the same clip while it is held
}

TEST_F(SoundCacheTest, ADamagedFileIsIgnoredSaidAndWrittenAgain) {
    struct Damage {
        const char* what;
        std::function<void(std::string&)> apply;
    };
    // The two bit flips keep the length, so only a check of the contents can notice them; the cuts
    // and the tail change the length instead.
    const Damage cases[] = {
        {"empty", [](std::string& b) { b.clear(); }},
        {"cut inside the header", [](std::string& b) { b.resize(10); }},
        {"cut inside the samples", [](std::string& b) { b.resize(b.size() - 3); }},
        {"a sample changed", [](std::string& b) { b[b.size() - 2] = static_cast<char>(b[b.size() - 2] ^ 0x40); }},
        {"a header field changed", [](std::string& b) { b[9] = static_cast<char>(b[9] ^ 0x01); }},
        {"longer than it says", [](std::string& b) { b += "tail"; }},
        {"not a cache file", [](std::string& b) { b = "{ \"duration\": 1 }"; }},
    };
    LoadAsNewRun();
    std::string good;
    {
        std::ifstream in(file, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Keeps the fixed offsets above inside the file: resize(10) has to shorten it and b[9] has to
    // exist.
    ASSERT_GT(good.size(), 64u);
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        std::string bytes = good;
        d.apply(bytes);
        // The temporary stream closes at the end of this statement, so the damaged bytes are on
        // disk before the load.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        // A new capture for each case, so a message from the previous one cannot satisfy the
        // check.
        LogCapture log;
        ClipPtr clip = LoadAsNewRun();
        EXPECT_EQ(clip->samples, fresh.samples);
        EXPECT_TRUE(log.ContainsSubstring("does not check out; synthesising " + sound + " again"));
        std::ifstream in(file, std::ios::binary);
        // Equality with the first file also means that nothing in it may vary from one write to
        // the next.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), good) << "rewritten whole";
    }
}

// The copied file is intact in itself, so it can be refused only because it belongs to another
// description. Taking it would give 0.1 s of tone instead of the expected 0.25 s.
TEST_F(SoundCacheTest, AnotherDescriptionsFileUnderThisNameIsNotTaken) {
    const std::string other = R"({ "duration": 0.1, "layers": [ { "source": "tone", "frequency": 440 } ] })";
    const std::string otherSound = (folder.Path() / "other.json").string();
    std::ofstream(otherSound) << other;
    ClearSynthesizedSounds();
    LoadAudioClip(otherSound);
    WaitForSoundCacheWrites();
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::copy_file(SoundCacheFile(folder.Path() / "sound-cache", other), file,
                               std::filesystem::copy_options::overwrite_existing);
    LogCapture log;
    EXPECT_EQ(LoadAsNewRun()->samples, fresh.samples);
    EXPECT_TRUE(log.ContainsSubstring("does not check out"));
}

// No TestWorld exists here, and that is the difference from the fixture: the sound is still
// synthesised, but not even the cache folder appears.
TEST(SoundCacheWithoutRuntime, NothingIsWritten) {
    test::TempDataFolder folder;
    ClearSynthesizedSounds();
    const std::string sound = (folder.Path() / "blip.json").string();
    std::ofstream(sound) << kDescription;
    ClipPtr clip = LoadAudioClip(sound);
    WaitForSoundCacheWrites();
    EXPECT_GT(clip->Frames(), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "sound-cache"));
    ClearSynthesizedSounds();
}

}  // namespace
}  // namespace tf
