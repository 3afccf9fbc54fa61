/*
 * Checks how texts are looked up by key and language, how registered objects are rewritten, and
 * how a faulty table is reported. Most tests share a small table in memory, which the fixture
 * loads anew each time because the manager keeps its state in statics. Label is the simplest
 * object the manager can write to, while LocalizedText is the real component with its change
 * event. The last test works with files in a temporary content folder, since its messages must
 * name a file and a line.
 */
#include "game/ui/localization_manager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/loader.h"
#include "engine/core/project.h"
#include "engine/core/scene.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "game/ui/localized_text.h"
#include "tests/support/temp_data_folder.h"

namespace tf {
namespace {

// Holds a key and a text. The starting text "old" shows whether the manager has written to the
// label or left it alone.
class Label : public ILocalizable {
public:
    explicit Label(std::string id, std::string text = "old") : _id(std::move(id)), _text(std::move(text)) {}
    const std::string& TextId() const override { return _id; }
    const std::string& StandartText() const override { return _text; }
    void SetStandartText(const std::string& text) override { _text = text; }

private:
    std::string _id, _text;
};

// Tables and language are static in the manager, so both are reset before and after each test. A
// test that ends in Russian would otherwise pass that on.
class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        LocalizationManager::Clear();
        LocalizationManager::ChangeLanguage(GameLanguage::English);
        // The rows cover the special cases of the format. The third holds a backslash and an n,
        // which come out as a line break; the tripled quotes of the fourth come out as plain Ace
        // with no quotes; the last has no Russian cell.
        LocalizationManager::AddTable("t.csv",
                                      "menu.play,Play,Играть\n"
                                      "message.exit.description,\"Leave, pilot?\",\"Уйти, пилот?\"\n"
                                      "two.lines,First\\nSecond,Первая\\nВторая\n"
                                      "quoted,\"\"\"Ace\"\"\",\"\"\"Ас\"\"\"\n"
                                      "english.only,Only\n");
    }
    void TearDown() override {
        LocalizationManager::Clear();
        LocalizationManager::ChangeLanguage(GameLanguage::English);
    }
    test::TempDataFolder folder;
};

// A key found in no row is returned as its own text, in both languages.
TEST_F(LocalizationTest, TextsByKeyAndLanguage) {
    struct Case {
        const char* key;
        const char* english;
        const char* russian;
    };
    const Case cases[] = {
        {"menu.play", "Play", "Играть"},
        {"message.exit.description", "Leave, pilot?", "Уйти, пилот?"},
        {"two.lines", "First\nSecond", "Первая\nВторая"},
        {"quoted", "Ace", "Ас"},
        {"missing.key", "missing.key", "missing.key"},
    };
    // Switching the language takes effect on the next lookup, without adding the table again.
    for (auto language : {GameLanguage::English, GameLanguage::Russian}) {
        LocalizationManager::ChangeLanguage(language);
        for (const auto& c : cases)
            EXPECT_EQ(LocalizationManager::GetLocalizableText(c.key),
                      language == GameLanguage::English ? c.english : c.russian)
                << c.key;
    }
}

// The two ways of getting a text differ when it is absent: a lookup returns the key, while a
// registered object keeps the text it had. Each of them logs one warning, hence the count of 2.
TEST_F(LocalizationTest, RowWithoutTheLanguageGivesTheKeyAndAWarning) {
    LocalizationManager::ChangeLanguage(GameLanguage::Russian);
    LogCapture log;
    EXPECT_EQ(LocalizationManager::GetLocalizableText("english.only"), "english.only");
    Label label("english.only");
    LocalizationManager::RegisterLocalizableObject(&label);
    EXPECT_EQ(label.StandartText(), "old");
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
}

TEST_F(LocalizationTest, DuplicateKeyKeepsTheFirstRow) {
    LogCapture log;
    LocalizationManager::AddTable("more.csv", "menu.play,Start,Старт\n");
    // The message is matched exactly as spelled, so rewording it in the manager breaks this check.
    EXPECT_TRUE(log.Contains("Key dublicat : menu.play"));
    EXPECT_EQ(LocalizationManager::GetLocalizableText("menu.play"), "Play");
}

TEST_F(LocalizationTest, LanguageSettingRewritesRegisteredTexts) {
    Label play("menu.play"), missing("no.such.key");
    LocalizationManager::RegisterLocalizableObject(&play);
    LocalizationManager::RegisterLocalizableObject(&missing);
    // Registering writes the text at once when the key is known, and leaves it alone when it is
    // not.
    EXPECT_EQ(play.StandartText(), "Play");
    EXPECT_EQ(missing.StandartText(), "old");

    Runtime rt;
    GameObject* go = GameObject::Create("Localization");
    go->AddComponent<LocalizationManager>();  // reloads (empty file list) and follows the setting
    // The table and the label are handed over again after the component's reload, so the checks
    // below do not depend on what survived it.
    LocalizationManager::AddTable("t.csv", "menu.play,Play,Играть\n");
    LocalizationManager::RegisterLocalizableObject(&play);
    // The change is made through the settings, not the manager. It reaches the active language and
    // the registered label through the component added above.
    GameSettings::SetLanguage(GameLanguage::Russian);
    EXPECT_EQ(LocalizationManager::ActiveLanguage(), GameLanguage::Russian);
    EXPECT_EQ(play.StandartText(), "Играть");
    GameSettings::SetLanguage(GameLanguage::English);
    EXPECT_EQ(play.StandartText(), "Play");
}

TEST_F(LocalizationTest, LocalizedTextFollowsItsKey) {
    Runtime rt;
    GameObject* go = GameObject::Create("Label");
    auto* text = go->AddComponent<LocalizedText>();
    // Counts the change events, which tells a rewrite with the same text from no rewrite at all.
    int changes = 0;
    text->TextChanged.Add([&](const std::string&) { ++changes; });
    LocalizationManager::RegisterLocalizableObject(text);
    // A new key is looked up immediately, giving one change. An unknown key further down leaves
    // the previous text standing.
    text->SetTextId("menu.play");
    EXPECT_EQ(text->StandartText(), "Play");
    EXPECT_EQ(changes, 1);
    text->SetTextId("menu.play");  // same key: the text is not touched
    EXPECT_EQ(changes, 1);
    text->SetTextId("no.such.key");
    EXPECT_EQ(text->StandartText(), "Play");

    // A destroyed text is skipped when the language changes.
    text->SetTextId("menu.play");
    Destroy(go);
    // Destroy takes effect at this flush, so the language change that follows meets a registered
    // text that is gone. No expectation comes after it: getting through the call is the check.
    rt.FlushDestroyed();
    LocalizationManager::ChangeLanguage(GameLanguage::Russian);
}

}  // namespace
}  // namespace tf

namespace tf {
namespace {

// A table the reader cannot split is a content fault of the scene naming it, with the table's
// file and line; loaded anyway (by code), the rows before the fault are kept and the log names
// the file.
TEST(LocalizationTableTest, ATableThatCannotBeSplitIsAFaultNamingTheFileAndLine) {
    test::TempDataFolder folder;
    const auto content = folder.Path() / "content";
    std::filesystem::create_directories(content / "localization");
    test::WriteText(content / "localization" / "good.csv", "menu.play,Play,Играть\n");
    test::WriteText(content / "localization" / "bad.csv",
                    "menu.play,Play,Играть\n\"" + std::string(4000000, 'x') + "\nmenu.quit,Quit,Выход\n");
    // The content folder is a global setting, so the old value is kept here and put back at the
    // end.
    const std::string saved = content::Dir();
    content::SetDir(content.string());
    // An empty string means that the table has no fault.
    EXPECT_EQ(LocalizationManager::CheckTable("localization/good.csv"), "");
    const std::string bad = (content / "localization" / "bad.csv").string();
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the message begins with the file and the line.
    EXPECT_EQ(LocalizationManager::CheckTable("localization/bad.csv").rfind("Localization file " + bad + " line 2: ", 0),
              0u);
    // A table file that does not exist is a fault as well, and its message names the file.
    EXPECT_NE(LocalizationManager::CheckTable("localization/none.csv").find("none.csv"), std::string::npos);
    {
        LogCapture log;
        LocalizationManager::LoadTables({"localization/bad.csv"});
        EXPECT_TRUE(log.ContainsSubstring("Localization file " + bad + " line 2: "));
        EXPECT_TRUE(LocalizationManager::HasKey("menu.play"));
        EXPECT_FALSE(LocalizationManager::HasKey("menu.quit"));
    }
    // In a scene the fault refuses the file, naming the field, the table and the line.
    Scene scene("T", -1);
    SceneBuilder b(&scene);
    EXPECT_FALSE(b.BuildSceneJson(Json::parse(R"({"objects":[{"components":[
        {"type":"LocalizationManager","LocalizationFiles":["localization/good.csv","localization/bad.csv"]}]}]})"),
                                  "content/scenes/T.json"));
    ASSERT_EQ(b.errors.size(), 1u);
    // The good table at index 0 adds no error, so there is exactly one, and its path ends in index
    // 1, the second entry of the list.
    EXPECT_EQ(b.errors[0].path, "objects[0].components[0].LocalizationFiles[1]");
    EXPECT_NE(b.errors[0].message.find(bad + " line 2"), std::string::npos) << b.errors[0].message;
    b.Abort();
    content::SetDir(saved);
    // Removes the row that the faulty table left in the static manager.
    LocalizationManager::Clear();
}

}  // namespace
}  // namespace tf
