// Feeds arbitrary bytes to the scene and template loader: it must refuse bad input with errors,
// never crash or leave objects behind.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/asset.h"
#include "engine/core/loader.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"

namespace {
tf::Runtime& World() {
    static tf::Runtime* rt = [] {
        tf::Log::SetEchoToStderr(false);
        tf::RuntimeConfig c;
        c.contentDir = TF_FUZZ_CONTENT_DIR;
        auto* r = new tf::Runtime(c);
        r->Init();
        return r;
    }();
    return *rt;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tf::Runtime& rt = World();
    const std::string text(reinterpret_cast<const char*>(data), size);
    tf::Json j = tf::Json::parse(text, nullptr, false);
    if (j.is_discarded()) return 0;
    {
        tf::Scene scene("Fuzz", -1);
        tf::SceneBuilder b(&scene);
        if (b.BuildSceneJson(j, "content/scenes/Fuzz.json")) {
            b.Commit();
            for (tf::GameObject* r : std::vector<tf::GameObject*>(scene.roots())) rt.DestroyObjectNow(r);
        } else {
            b.Abort();
        }
        rt.FlushDestroyed();
        if (scene.ObjectCount() != 0) __builtin_trap();
    }
    if (j.is_object()) {
        // The same bytes as a template instanced into the running scene.
        tf::Template t("templates/Fuzz", j);
        if (tf::GameObject* go = tf::Instantiate(&t)) tf::Destroy(go);
        rt.Frame(0.02f);
    }
    return 0;
}
