/*
 * Drives scene loading from JSON content into live objects, then checks the curve, gradient and
 * transform arithmetic that loaded content relies on. The fixture types list their loadable
 * members in a static Fields function and are registered under their type names, so a component
 * block in JSON finds its class by name and its values by field name. Scene tests run inside a
 * world rooted at the core/content fixtures; asynchronous loads take effect during a frame, while
 * LoadSceneNow and Instantiate finish before they return. Refused content is fed straight to a
 * SceneBuilder, whose error list is compared with the expected file and field path.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/core/loader.h"
#include "engine/core/log.h"
#include "engine/core/project.h"
#include "engine/core/registry.h"
#include "tests/support/test_world.h"

namespace tf {

// Slow is the value both enum fields of FixtureKinds start with, so reading back Fast or Turbo
// proves that the loader wrote them.
enum class FixtureMode { Slow = 0, Fast = 1, Turbo = 2 };
// The names here are the spellings content may use, and the refusal of an unknown one lists them
// in this order: "Slow, Fast, Turbo". A number works too: ModeByNumber ends up as Turbo, which is
// 2.
TF_ENUM_NAMES(FixtureMode, {"Slow", FixtureMode::Slow}, {"Fast", FixtureMode::Fast}, {"Turbo", FixtureMode::Turbo})

namespace {

// Refers to its own type so that two asset files can point at each other, which the field test
// uses to check that a cycle loads and ends.
class FixtureAsset : public DataAsset {
public:
    float Speed = 0;
    FixtureAsset* Other = nullptr;
    static void Fields(FieldList<FixtureAsset>& f) {
        f.Add("Speed", &FixtureAsset::Speed);
        f.Add("Other", &FixtureAsset::Other);
    }
};

// Shares the names Name and Weight with OuterRecord on purpose of nesting: a value written at the
// wrong depth would land in a field that exists and show up as a wrong number, not as an unknown
// field.
struct InnerRecord {
    std::string Name;
    float Weight = 1;
    static void Fields(FieldList<InnerRecord>& f) {
        f.Add("Name", &InnerRecord::Name);
        f.Add("Weight", &InnerRecord::Weight);
    }
};
struct OuterRecord {
    std::string Name;
    // The non-zero default matters: a record in a list that leaves Weight out must still read 1,
    // which a zero-filled element would not.
    float Weight = 1;
    InnerRecord Inner;
    static void Fields(FieldList<OuterRecord>& f) {
        f.Add("Name", &OuterRecord::Name);
        f.Add("Weight", &OuterRecord::Weight);
        f.Add("Inner", &OuterRecord::Inner);
    }
};

// Holds one reference to a component and one to an object, so templates can show how both are
// resolved. Self is used for links inside an instance, Other for a link out to the surrounding
// scene, and Count for overrides.
class FixtureLinks : public Component {
public:
    Ref<Transform> Self;
    Ref<GameObject> Other;
    int Count = 0;
    // Left out of Fields, so content cannot set it and its value comes from Awake calls alone. The
    // tests expect exactly 1 after a load or an Instantiate, with no frame run in between.
    int awakes = 0;
    static void Fields(FieldList<FixtureLinks>& f) {
        f.Add("Self", &FixtureLinks::Self);
        f.Add("Other", &FixtureLinks::Other);
        f.Add("Count", &FixtureLinks::Count);
    }
    void Awake() override { ++awakes; }
};

// Is not registered itself; its field reaches content through FixtureKinds, which inherits the
// list.
class FixtureBase : public Component {
public:
    bool Flag = false;
    static void Fields(FieldList<FixtureBase>& f) { f.Add("Flag", &FixtureBase::Flag); }
};

// Carries one member for each kind of value the loader is tested on: numbers, text, enums,
// vectors, colours, curves, references, assets, templates, lists and nested records. The refusal
// cases below use the same fields to provoke type and range errors.
class FixtureKinds : public FixtureBase {
public:
    int Count = 0;
    float Speed = 0;
    std::string Label;
    FixtureMode Mode = FixtureMode::Slow;
    FixtureMode ModeByNumber = FixtureMode::Slow;
    Vec2 Offset{0};
    Vec3 Where{0};
    // The scalar part comes first, so this default is no rotation.
    Quat Turn{1, 0, 0, 0};
    Color Tint, Tint2;
    AnimationCurve Curve = AnimationCurve::Linear(0, 0, 1, 1);
    Gradient Fade;
    LayerMask Mask;
    Ref<FixtureKinds> Target;
    Ref<Transform> TargetTransform;
    FixtureAsset* Asset = nullptr;
    const Template* Spawn = nullptr;
    std::vector<int> Numbers;
    std::vector<Vec2> Points;
    OuterRecord Record;
    std::vector<OuterRecord> Records;
    static void Fields(FieldList<FixtureKinds>& f) {
        // Pulls Flag into this list. Without it a Flag entry in the JSON would be refused as an
        // unknown field, although the C++ member is inherited.
        f.Inherit<FixtureBase>();
        f.Add("Count", &FixtureKinds::Count);
        f.Add("Speed", &FixtureKinds::Speed);
        f.Add("Label", &FixtureKinds::Label);
        f.Add("Mode", &FixtureKinds::Mode);
        f.Add("ModeByNumber", &FixtureKinds::ModeByNumber);
        f.Add("Offset", &FixtureKinds::Offset);
        f.Add("Where", &FixtureKinds::Where);
        f.Add("Turn", &FixtureKinds::Turn);
        f.Add("Tint", &FixtureKinds::Tint);
        f.Add("Tint2", &FixtureKinds::Tint2);
        f.Add("Curve", &FixtureKinds::Curve);
        f.Add("Fade", &FixtureKinds::Fade);
        f.Add("Mask", &FixtureKinds::Mask);
        f.Add("Target", &FixtureKinds::Target);
        f.Add("TargetTransform", &FixtureKinds::TargetTransform);
        f.Add("Asset", &FixtureKinds::Asset);
        f.Add("Spawn", &FixtureKinds::Spawn);
        f.Add("Numbers", &FixtureKinds::Numbers);
        f.Add("Points", &FixtureKinds::Points);
        f.Add("Record", &FixtureKinds::Record);
        f.Add("Records", &FixtureKinds::Records);
    }
};

// A component's "type" in JSON is looked up among registered names; a name that is missing there
// gives the "unknown component type" error. A new fixture component therefore needs its line here
// as well as a Fields function.
TF_REGISTER_ASSET(FixtureAsset);
TF_REGISTER_COMPONENT(FixtureLinks);
TF_REGISTER_COMPONENT(FixtureKinds);

class SceneTest : public ::testing::Test {
protected:
    // GoogleTest constructs a new fixture object per test, so each scene test starts with its own
    // world and its own event subscriptions.
    test::TestWorld w{test::FixtureDir("core/content")};
};

GameObject* FindNamed(const std::string& name) { return GameObject::Find(name); }

// Loads First by name, then Second by build index, and follows what each swap announces, destroys
// and keeps.
TEST_F(SceneTest, AsyncLoadSwapsScenesWithNoticesAndSurvivors) {
    std::vector<std::string> loaded, unloaded;
    w.rt.SceneLoaded.Add([&](Scene& s) { loaded.push_back(s.name()); });
    w.rt.SceneUnloaded.Add([&](Scene& s) { unloaded.push_back(s.name()); });

    auto op = SceneManager::LoadSceneAsync("First");
    // The request is merely queued here; the frame that follows does the loading and completes the
    // operation.
    EXPECT_FALSE(op->isDone());
    w.Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "First");
    EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 0);
    EXPECT_EQ(loaded, (std::vector<std::string>{"First"}));

    GameObject* root = FindNamed("Root");
    ASSERT_NE(root, nullptr);
    // A Ref notices when its object is destroyed and turns false. The raw root pointer would
    // dangle after the swap, so it must not be used past the next frame.
    Ref<GameObject> oldRoot(root);
    GameObject* keeper = GameObject::Create("Keeper");
    // Takes Keeper out of the fate of First. The later check compares pointers, so the same object
    // has to survive, not a copy with the same name.
    DontDestroyOnLoad(keeper);

    SceneManager::LoadSceneAsync(1);
    w.Frame();
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Second");
    // The empty name comes first because the unnamed scene that was active before First is
    // unloaded with a notice too.
    EXPECT_EQ(unloaded, (std::vector<std::string>{"", "First"}));
    EXPECT_FALSE(oldRoot);
    EXPECT_EQ(FindNamed("Keeper"), keeper);
    EXPECT_NE(FindNamed("Solo"), nullptr);
    EXPECT_EQ(FindNamed("CrateA"), nullptr);
}

// Follows references through three levels: a template placed in a scene, a template nested in
// another template, and copies made at run time. In each, a link to a part of the template must
// lead to the part in that same instance.
TEST_F(SceneTest, TemplateInstancesRemapReferencesAndApplyOverrides) {
    ASSERT_TRUE(w.rt.LoadSceneNow("First"));
    GameObject* crate = FindNamed("CrateA");
    ASSERT_NE(crate, nullptr);
    auto* links = crate->GetComponent<FixtureLinks>();
    EXPECT_EQ(crate->tag(), "Player");
    EXPECT_EQ(crate->layer(), ProjectSettings::Current().LayerIndex("Lander"));
    EXPECT_FLOAT_EQ(crate->transform()->position().x, 5);
    EXPECT_EQ(links->Count, 3);                                           // override
    EXPECT_EQ(links->Self.Get(), crate->transform()->Find("Lid"));        // inside the instance
    // Unlike Self, this link leaves the instance: it was given by the scene and leads to an object
    // outside the crate.
    EXPECT_EQ(links->Other.Get(), FindNamed("Root")->transform()->Find("Child")->gameObject());
    EXPECT_EQ(links->awakes, 1);

    GameObject* stack = FindNamed("Stack");
    ASSERT_NE(stack, nullptr);
    GameObject* inner = stack->transform()->Find("Crate")->gameObject();
    // Overrides reach into a nested instance, and separately for its root (11) and its lid (12),
    // though both carry the same component type and field.
    EXPECT_EQ(inner->GetComponent<FixtureLinks>()->Count, 11);
    EXPECT_EQ(inner->transform()->Find("Lid")->gameObject()->GetComponent<FixtureLinks>()->Count, 12);
    // Here the outer template's own component points into the nested crate, so the reference has
    // to be resolved against the nested objects of this stack.
    EXPECT_EQ(stack->GetComponent<FixtureLinks>()->Self.Get(), inner->transform()->Find("Lid"));
    // The nested crate's own reference points at its own lid, not CrateA's.
    EXPECT_EQ(inner->GetComponent<FixtureLinks>()->Self.Get(), inner->transform()->Find("Lid"));
    EXPECT_FLOAT_EQ(inner->transform()->position().y, 2);

    // Instancing at run time: each copy refers to itself.
    const Template* t = AssetDatabase::LoadTemplate("templates/Crate");
    ASSERT_NE(t, nullptr);
    GameObject* a = Instantiate(t, Vec3(1, 1, 0), Transform::EulerToQuat({0, 0, 90}));
    // This overload takes a parent in place of a placement; the copy becomes a child of the stack.
    GameObject* b = Instantiate(t, stack->transform());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetComponent<FixtureLinks>()->Self.Get(), a->transform()->Find("Lid"));
    EXPECT_EQ(b->GetComponent<FixtureLinks>()->Self.Get(), b->transform()->Find("Lid"));
    EXPECT_EQ(b->transform()->parent(), stack->transform());
    EXPECT_EQ(a->GetComponent<FixtureLinks>()->awakes, 1);
    // The lid sits one unit up in the crate's frame, which is turned 90 degrees.
    const Vec3 lid = a->transform()->Find("Lid")->position();
    // Up, (0, 1, 0), turned 90 degrees about z is (-1, 0, 0); added to the crate's position (1, 1,
    // 0) it gives (0, 1, 0). A lid placed without the turn would sit at (1, 2, 0).
    EXPECT_NEAR(lid.x, 0, 1e-5);
    EXPECT_NEAR(lid.y, 1, 1e-5);
}

// Loads one scene that sets the fields of FixtureKinds and reads them back. When a new kind of
// field is supported, it needs a member, a line in Fields, a value in the scene and a check here.
TEST_F(SceneTest, EveryFieldKindLoads) {
    ASSERT_TRUE(w.rt.LoadSceneNow("Kinds"));
    GameObject* go = FindNamed("Kinds");
    ASSERT_NE(go, nullptr);
    auto* k = go->GetComponent<FixtureKinds>();
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(k->Flag);
    EXPECT_EQ(k->Count, 7);
    EXPECT_FLOAT_EQ(k->Speed, 1.5f);
    EXPECT_EQ(k->Label, "hello");
    EXPECT_EQ(k->Mode, FixtureMode::Fast);
    EXPECT_EQ(k->ModeByNumber, FixtureMode::Turbo);
    EXPECT_EQ(k->Offset, Vec2(1, 2));
    EXPECT_EQ(k->Where, Vec3(1, 2, 3));
    EXPECT_NEAR(Transform::QuatToEuler(k->Turn).z, 45, 1e-4);
    // An eight-bit alpha of 128 is divided by 255, giving about 0.50196. Dividing by 256 would
    // give 0.5, which lies outside the tolerance.
    EXPECT_NEAR(k->Tint.a, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(k->Tint2, Color(0, 1, 0, 1));
    EXPECT_FLOAT_EQ(k->Curve.Evaluate(0.5f), 0.5f);  // flat tangents: smoothstep at the middle
    EXPECT_NEAR(k->Fade.Evaluate(0.5f).a, 0.5f, 1e-6);
    const auto& ps = ProjectSettings::Current();
    // A mask is a set of bits, one per layer index. The indices are taken from the project
    // settings so the test does not depend on the order of the layers there.
    EXPECT_EQ(k->Mask.value, (1u << ps.LayerIndex("Lander")) | (1u << ps.LayerIndex("Ground")));
    // A component may refer to itself: the reference names an object, and the field's type picks
    // the component on it.
    EXPECT_EQ(k->Target.Get(), k);
    EXPECT_EQ(k->TargetTransform.Get(), go->transform());
    ASSERT_NE(k->Asset, nullptr);
    EXPECT_FLOAT_EQ(k->Asset->Speed, 2.5f);
    // Assets load once per path and may refer to each other.
    ASSERT_NE(k->Asset->Other, nullptr);
    // Following Other twice leads back to the start, so the two assets share one object each.
    // Building a new object for every mention would give a different pointer or never end.
    EXPECT_EQ(k->Asset->Other->Other, k->Asset);
    EXPECT_EQ(AssetDatabase::Load<FixtureAsset>("@data/Tuning"), k->Asset);
    // Pointer equality again: the field and a direct request yield the same template object,
    // without a second copy.
    EXPECT_EQ(k->Spawn, AssetDatabase::LoadTemplate("templates/Crate"));
    EXPECT_EQ(k->Numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(k->Points.size(), 2u);
    EXPECT_EQ(k->Record.Inner.Name, "in");
    EXPECT_FLOAT_EQ(k->Record.Inner.Weight, 2);
    ASSERT_EQ(k->Records.size(), 2u);
    EXPECT_FLOAT_EQ(k->Records[0].Weight, 1);  // default kept
    EXPECT_FLOAT_EQ(k->Records[1].Weight, 3);
    // Transform block: position, Euler z, two-component scale keeps z at 1.
    EXPECT_EQ(go->transform()->localPosition(), Vec3(1, 2, 3));
    EXPECT_NEAR(go->transform()->eulerAngles().z, 90, 1e-4);
    EXPECT_EQ(go->transform()->localScale(), Vec3(2, 3, 1));
    EXPECT_EQ(go->layer(), ps.LayerIndex("Ground"));
}

// One faulty piece of content. A case sets either json or file and leaves the other null; message
// need only be a part of the error text, so some cases omit the file prefix.
struct BadCase {
    const char* what;
    const char* json;     // scene JSON, or nullptr to load `file`
    const char* file;
    const char* message;  // expected in the one error line
};

TEST_F(SceneTest, BadContentIsRefusedWholeWithFileAndFieldPath) {
    // The largest float is about 3.4e38, so -3.5e38 and 1e39 fit a double but not a float and are
    // refused by the field. Count's 1e300 fails differently: the exponent form is parsed as
    // floating point, so it is no integer at all.
    const BadCase cases[] = {
        {"wrong field type", nullptr, "scenes/Broken", "content/scenes/Broken.json objects[0].components[0].Speed: expected a number"},
        {"malformed JSON", nullptr, "scenes/Malformed", "content/scenes/Malformed.json: malformed JSON"},
        {"missing file", nullptr, "scenes/Nowhere", "content/scenes/Nowhere.json: file not found"},
        {"unknown component", R"({"objects":[{"name":"A"},{"name":"B","components":[{"type":"Nope"}]}]})", nullptr,
         "content/scenes/T.json objects[1].components[0].type: unknown component type \"Nope\""},
        {"unknown field", R"({"objects":[{"components":[{"type":"FixtureLinks","Cuont":1}]}]})", nullptr,
         "content/scenes/T.json objects[0].components[0].Cuont: unknown field"},
        {"dangling reference", R"({"objects":[{"components":[{"type":"FixtureLinks","Other":"#ghost"}]}]})", nullptr,
         "content/scenes/T.json objects[0].components[0].Other: dangling reference \"#ghost\": no object with id \"ghost\""},
        {"dangling child", R"({"objects":[{"id":"a","components":[{"type":"FixtureLinks","Other":"#a/Arm"}]}]})",
         nullptr, "content/scenes/T.json objects[0].components[0].Other: dangling reference \"#a/Arm\": no such child"},
        {"wrong component behind a reference",
         R"({"objects":[{"id":"a"},{"components":[{"type":"FixtureKinds","Target":"#a"}]}]})", nullptr,
         "content/scenes/T.json objects[1].components[0].Target: \"#a\" has no component of the referenced type"},
        {"template instancing itself", R"({"objects":[{"template":"templates/Loop"}]})", nullptr,
         "template instances itself: templates/Loop -> templates/LoopB -> templates/Loop"},
        {"unknown enum name", R"({"objects":[{"components":[{"type":"FixtureKinds","Mode":"Warp"}]}]})", nullptr,
         "Mode: unknown value \"Warp\" (expected one of: Slow, Fast, Turbo)"},
        {"unknown layer", R"({"objects":[{"layer":"Lava"}]})", nullptr, "objects[0].layer: unknown layer \"Lava\""},
        {"unknown tag", R"({"objects":[{"tag":"Boss"}]})", nullptr, "objects[0].tag: unknown tag \"Boss\""},
        {"bad asset reference", R"({"objects":[{"components":[{"type":"FixtureKinds","Asset":"data/Tuning"}]}]})",
         nullptr, "Asset: expected an asset reference \"@path\""},
        {"asset path escaping content", R"({"objects":[{"components":[{"type":"FixtureKinds","Asset":"@../x"}]}]})",
         nullptr, "not a valid content path"},
        {"duplicate id", R"({"objects":[{"id":"a"},{"id":"a"}]})", nullptr, "objects[1].id: duplicate id \"a\""},
        {"curve key of words", R"({"objects":[{"components":[{"type":"FixtureKinds","Curve":[["a","b"]]}]}]})",
         nullptr, "Curve[0]: expected numbers"},
        // Numbers beyond a double's range: refused like a syntax fault, with the field they stand in.
        {"scene number beyond double range", nullptr, "scenes/HugeNumber",
         "content/scenes/HugeNumber.json objects[0].components[0].Speed: number out of range"},
        {"template number beyond double range", R"({"objects":[{"template":"templates/HugeNumber"}]})", nullptr,
         "content/templates/HugeNumber.json transform.position[1]: number out of range"},
        {"data number beyond double range", R"({"objects":[{"components":[{"type":"FixtureKinds","Asset":"@data/HugeNumber"}]}]})",
         nullptr, "content/data/HugeNumber.json Speed: number out of range"},
        // Numbers beyond a float's range would become infinite.
        {"float field", R"({"objects":[{"components":[{"type":"FixtureKinds","Speed":1e39}]}]})", nullptr,
         "objects[0].components[0].Speed: number out of range"},
        {"position", R"({"objects":[{"transform":{"position":[1, -3.5e38]}}]})", nullptr,
         "objects[0].transform.position[1]: number out of range"},
        {"rotation as a number", R"({"objects":[{"transform":{"rotation":1e300}}]})", nullptr,
         "objects[0].transform.rotation: number out of range"},
        {"scale", R"({"objects":[{"transform":{"scale":[1e39, 1]}}]})", nullptr,
         "objects[0].transform.scale[0]: number out of range"},
        {"vector", R"({"objects":[{"components":[{"type":"FixtureKinds","Offset":[0, 1e39]}]}]})", nullptr,
         "Offset[1]: number out of range"},
        {"list of vectors", R"({"objects":[{"components":[{"type":"FixtureKinds","Points":[[0, 0], [1e39, 0]]}]}]})",
         nullptr, "Points[1][0]: number out of range"},
        {"colour", R"({"objects":[{"components":[{"type":"FixtureKinds","Tint":[1, 1, 1e39]}]}]})", nullptr,
         "Tint[2]: number out of range"},
        {"curve key", R"({"objects":[{"components":[{"type":"FixtureKinds","Curve":[[0, 1e39]]}]}]})", nullptr,
         "Curve[0]: number out of range"},
        {"gradient key", R"({"objects":[{"components":[{"type":"FixtureKinds","Fade":{"alphaKeys":[[1e39, 1]]}}]}]})",
         nullptr, "Fade.alphaKeys[0]: number out of range"},
        {"record field", R"({"objects":[{"components":[{"type":"FixtureKinds","Record":{"Weight":-1e39}}]}]})",
         nullptr, "Record.Weight: number out of range"},
        {"integer written with a fraction", R"({"objects":[{"components":[{"type":"FixtureKinds","Count":1e300}]}]})",
         nullptr, "Count: expected an integer"},
    };
    // Every case gets a new scene and builder, so errors and objects of one cannot leak into the
    // next.
    for (const BadCase& c : cases) {
        Scene scene("T", -1);
        SceneBuilder b(&scene);
        bool ok;
        if (c.json) {
            // The path is just a label for the messages; nothing is read from it. Json::parse has
            // to succeed before the builder runs, so text with syntax faults and numbers too large
            // for a double are kept in files and go through the builder's own reading.
            ok = b.BuildSceneJson(Json::parse(c.json), "content/scenes/T.json");
        } else {
            ok = b.BuildSceneFile(c.file);
        }
        EXPECT_FALSE(ok) << c.what;
        // Must be fatal, because the failure message further down calls front() on this list.
        ASSERT_FALSE(b.errors.empty()) << c.what;
        bool found = false;
        // Looks through the whole list, so the expected error may stand behind others.
        for (auto& e : b.errors) found |= e.ToString().find(c.message) != std::string::npos;
        EXPECT_TRUE(found) << c.what << ": got " << b.errors.front().ToString();
        // A fault can come late, as in the unknown component case, where object A precedes the
        // faulty B. Abort has to take back whatever was built, leaving the scene empty.
        b.Abort();
        EXPECT_EQ(scene.ObjectCount(), 0u) << c.what;
    }
}

TEST_F(SceneTest, AFailedLoadKeepsTheCurrentScene) {
    ASSERT_TRUE(w.rt.LoadSceneNow("Second"));
    // Created after the good load and before the bad one, so the text it holds belongs to the
    // failure.
    LogCapture log;
    auto op = SceneManager::LoadSceneAsync("Broken");
    w.Frame();
    EXPECT_TRUE(op->isDone());
    // A failed operation still counts as done, so code waiting on isDone does not hang and must
    // ask failed as well.
    EXPECT_TRUE(op->failed());
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Second");
    EXPECT_NE(FindNamed("Solo"), nullptr);
    EXPECT_TRUE(log.ContainsSubstring("content/scenes/Broken.json objects[0].components[0].Speed: expected a number"));
    // A scene name the project does not know is reported by the return value.
    EXPECT_FALSE(w.rt.LoadSceneNow("NoSuchScene"));
}

// Checks the cubic between two keys, the held value outside them, and curves with one key or none.
TEST(Curve, HermiteSegmentsAndHeldEnds) {
    // A ramp from (0,0) to (2,4) with slope 0 at the start and 4 at the end.
    AnimationCurve c({{0, 0, 0, 0}, {2, 4, 4, 4}});
    struct Case {
        float t, v;
    };
    // s = t/2; h01 = 3s^2 - 2s^3, h11 = s^3 - s^2 (times dt*m1 = 8).
    for (const Case& k : {Case{-1, 0}, Case{0, 0}, Case{0.5f, 4 * (3 * 0.0625f - 2 * 0.015625f) + 8 * (0.015625f - 0.0625f)},
                          Case{1, 4 * 0.5f + 8 * (0.125f - 0.25f)}, Case{2, 4}, Case{9, 4}}) {
        // With these slopes the cubic is exactly t squared: t=0.5 gives 0.625 - 0.375 = 0.25, and
        // t=1 gives 2 - 1 = 1. Times -1 and 9 lie outside the keys and return the end values 0 and
        // 4.
        EXPECT_NEAR(c.Evaluate(k.t), k.v, 1e-5) << "t=" << k.t;
    }
    // Linear gives its keys the slope of the line. Flat tangents would yield 0.15625 at a quarter.
    EXPECT_FLOAT_EQ(AnimationCurve::Linear(0, 0, 1, 1).Evaluate(0.25f), 0.25f);
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(3), 0);
    EXPECT_FLOAT_EQ(AnimationCurve({{1, 5, 0, 0}}).Evaluate(-3), 5);
}

// A key holds its colour or alpha first and its time second, so {1, 0} is opaque at time 0 and {0,
// 1} is clear at time 1.
TEST(Gradient, BlendsColourAndAlphaKeysSeparately) {
    Gradient g({{Color(1, 0, 0), 0}, {Color(0, 0, 1), 0.5f}}, {{1, 0}, {0, 1}});
    // Time 0.25 is halfway to the last colour key at 0.5 but a quarter of the way along the alpha
    // keys: red and blue 0.5, alpha 0.75.
    const Color mid = g.Evaluate(0.25f);
    EXPECT_NEAR(mid.r, 0.5f, 1e-6);
    EXPECT_NEAR(mid.b, 0.5f, 1e-6);
    EXPECT_NEAR(mid.a, 0.75f, 1e-6);
    const Color late = g.Evaluate(0.75f);  // past the last colour key: held
    EXPECT_EQ(late.b, 1);
    EXPECT_NEAR(late.a, 0.25f, 1e-6);
    // Fixed mode does not blend: it takes the key that ends the current stretch. Time 0.4 lies
    // between 0.3 and 0.6 and gives the green of 0.6; time 0.1 gives the red of 0.3.
    Gradient fixed({{Color(1, 0, 0), 0.3f}, {Color(0, 1, 0), 0.6f}}, {}, GradientMode::Fixed);
    EXPECT_EQ(fixed.Evaluate(0.4f).g, 1);
    EXPECT_EQ(fixed.Evaluate(0.1f).r, 1);
    // Without keys the result is opaque white.
    EXPECT_EQ(Gradient().Evaluate(0.5f), Color::White());
}

// Keys copied into a gradient's own storage read exactly as keys set anew: in time order whatever
// order they come in, and no more keys than were copied.
TEST(Gradient, CopiedKeysReadAsKeysSetAnew) {
    using Colors = std::vector<GradientColorKey>;
    using Alphas = std::vector<GradientAlphaKey>;
    struct Case {
        Colors colors;
        Alphas alphas;
    };
    // The second case holds the keys of the first in another order; the third shrinks both lists
    // to a single key.
    const Case cases[] = {
        {{{Color(1, 0, 0), 0}, {Color(0, 0, 1), 1}}, {{1, 0}, {0.5f, 0.5f}, {0, 1}}},
        {{{Color(0, 0, 1), 1}, {Color(1, 0, 0), 0}}, {{0, 1}, {1, 0}, {0.5f, 0.5f}}},
        {{{Color(0, 1, 0), 0.2f}}, {{0.3f, 0.4f}}},
    };
    // Starts with three keys of each sort and is reused across the cases, so keys left from an
    // earlier, longer set would change the sizes or the colours.
    Gradient copied({{Color(1, 1, 1), 0}, {Color(0, 0, 0), 0.5f}, {Color(1, 1, 1), 1}}, {{1, 0}, {1, 0.5f}, {1, 1}});
    for (const Case& c : cases) {
        const Gradient fresh(c.colors, c.alphas);
        copied.CopyKeys(c.colors, c.alphas);
        EXPECT_EQ(copied.colorKeys().size(), c.colors.size());
        EXPECT_EQ(copied.alphaKeys().size(), c.alphas.size());
        // Compared without a tolerance: copied and fresh gradients must do the same arithmetic on
        // the same keys.
        for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 1.0f}) EXPECT_EQ(copied.Evaluate(t), fresh.Evaluate(t)) << t;
    }
}

TEST(TransformMath, EulerOrderIsZThenXThenY) {
    const Quat q = Transform::EulerToQuat({90, 90, 0});
    // z first (none), then x: up goes to +z, then y by 90: +z goes to +x.
    const Vec3 up = q * Vec3(0, 1, 0);
    // This tells the orders apart: with y applied before x, up would be left alone by y and end at
    // +z, giving an x of 0.
    EXPECT_NEAR(up.x, 1, 1e-5);
    // The angles stay clear of x = 90, where y and z turn about the same axis and the split
    // between them is no longer unique.
    const Vec3 e = Transform::QuatToEuler(Transform::EulerToQuat({10, 20, 30}));
    EXPECT_NEAR(e.x, 10, 1e-3);
    EXPECT_NEAR(e.y, 20, 1e-3);
    EXPECT_NEAR(e.z, 30, 1e-3);
}

// Uses one parent at x=10 with scale 2 to compare both meanings of SetParent's flag: true keeps
// the world placement, false keeps the local numbers.
TEST(TransformMath, SetParentKeepsOrDropsWorldPlacement) {
    test::TestWorld w;
    GameObject* p = GameObject::Create("p");
    p->transform()->SetPosition({10, 0, 0});
    p->transform()->SetLocalScale({2, 2, 2});
    GameObject* c = GameObject::Create("c");
    c->transform()->SetPosition({12, 0, 0});
    c->transform()->SetParent(p->transform(), true);
    // The local position is recomputed as (12 - 10) / 2 = 1, and the child's own scale is halved
    // so that its world scale stays 1.
    EXPECT_NEAR(c->transform()->localPosition().x, 1, 1e-5);
    EXPECT_NEAR(c->transform()->position().x, 12, 1e-5);
    EXPECT_NEAR(c->transform()->lossyScale().x, 1, 1e-5);
    GameObject* d = GameObject::Create("d");
    d->transform()->SetPosition({1, 0, 0});
    d->transform()->SetParent(p->transform(), false);
    // Here local x=1 is kept and the world position follows from it: 10 + 2 * 1 = 12.
    EXPECT_NEAR(d->transform()->position().x, 12, 1e-5);
    EXPECT_EQ(d->transform()->GetSiblingIndex(), 1);
    d->transform()->SetAsFirstSibling();
    EXPECT_EQ(p->transform()->GetChild(0), d->transform());
    const float before = d->transform()->position().x;
    // The parent is not turned, so its step of -2 is the same in the world. The child moves by 2
    // as well, not by 4: the parent's scale does not apply to the parent's own move.
    p->transform()->Translate({-2, 0, 0});
    EXPECT_NEAR(d->transform()->position().x, before - 2, 1e-5);  // a parent's move is the child's
    EXPECT_EQ(GameObject::Find("d"), d);
}

// Reading and setting placements under parents that only move skips the matrices; the numbers
// must be the matrices' own to the last bit (replays depend on it), also once a parent turns.
TEST(TransformMath, MovingOnlyParentsGiveTheMatrixNumbersExactly) {
    test::TestWorld w;
    GameObject* root = GameObject::Create("root");
    GameObject* mid = GameObject::Create("mid");
    GameObject* leaf = GameObject::Create("leaf");
    mid->transform()->SetParent(root->transform(), false);
    leaf->transform()->SetParent(mid->transform(), false);
    // Large and small values with fractions a float cannot hold exactly, so adding them in another
    // order than the matrices do would round differently and fail the exact comparison.
    root->transform()->SetLocalPosition({0.1f, 1e4f, -3.3f});
    mid->transform()->SetLocalPosition({0.7f, -1e-3f, 0.2f});
    leaf->transform()->SetLocalPosition({1.3f, 0.37f, -22});
    // Only the leaf is turned at first; its parents still just move, which is what the shortcut
    // depends on.
    leaf->transform()->SetLocalRotation(Transform::EulerToQuat({0, 0, 33}));
    Transform* t = leaf->transform();
    // The fourth column of the matrix is the world translation, taken as the reference value.
    auto matrixPosition = [](Transform* x) { return Vec3(x->localToWorldMatrix()[3]); };
    // The first pass runs with parents that only move. The last line of the loop turns mid, so the
    // second pass repeats the checks through the general path.
    for (int turn = 0; turn < 2; ++turn) {
        const Vec3 fast = t->position();
        const Quat rot = t->rotation();
        EXPECT_EQ(fast, matrixPosition(t)) << "turn " << turn;
        const Vec3 target(5.1f, 9999.3f, -1.7f);
        t->SetPosition(target);
        // Near 10000 neighbouring floats are about 0.001 apart, so hitting the target is allowed
        // some two steps of error. Agreement between position and matrix, checked next, is still
        // exact.
        EXPECT_NEAR(glm::length(matrixPosition(t) - target), 0, 2e-3f);
        EXPECT_EQ(t->position(), matrixPosition(t));
        t->SetRotation(rot);
        // A quaternion and its negative are the same rotation, hence the absolute value.
        EXPECT_NEAR(std::abs(glm::dot(t->rotation(), rot)), 1, 1e-5f);
        mid->transform()->SetLocalRotation(Transform::EulerToQuat({0, 0, 90}));  // the slow path next
    }
    // The leaf's 33 degrees and mid's 90 add up to 123; up turned by an angle a about z has x =
    // -sin(a), here about -0.84.
    EXPECT_NEAR(t->up().x, -std::sin(123 * kDeg2Rad), 1e-5f);
}

}  // namespace
}  // namespace tf
