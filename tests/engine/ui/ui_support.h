#pragma once
// A headless world with an offscreen picture for UI tests: load a scene, draw its canvases,
// tap at pixels.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/screen.h"
#include "engine/render/painter.h"
#include "engine/ui/canvas.h"
#include "engine/ui/pointer.h"
#include "tests/support/test_world.h"

namespace tf::test {

inline const Color kUiBackground{0, 0, 0, 1};

class UiWorld {
public:
    explicit UiWorld(int width = 960, int height = 540, std::string contentDir = FixtureDir("ui/content"))
        : world(std::move(contentDir)) {
        Resize(width, height);
    }
    // The screen size goes back to what it was: later tests in the same process measure against it.
    ~UiWorld() {
        UiPointer::CancelAll();
        Screen::SetSize(_screenBefore[0], _screenBefore[1]);
    }

    void Resize(int width, int height) {
        painter.reset();
        backend = CreateOffscreenBackend(width, height);
        painter = std::make_unique<Painter>(*backend);
        Screen::SetSize(width, height);
    }
    bool Load(const std::string& file, std::vector<LoadError>* errors = nullptr) {
        std::vector<LoadError> local;
        bool ok = world.rt.LoadSceneFile(file, "UiTest", -1, errors ? errors : &local);
        if (ok) world.Frame();  // starts run
        return ok;
    }
    // Draws every canvas over a black picture and reads it back.
    SurfacePtr Draw() {
        painter->Begin(CameraView(CameraParams{}, backend->Width(), backend->Height()), kUiBackground);
        Canvas::DrawAll(*painter);
        painter->End();
        return backend->ReadFrame();
    }
    static GameObject* Find(const std::string& name) { return GameObject::Find(name); }
    template <class T>
    static T* Get(const std::string& name) {
        GameObject* go = GameObject::Find(name);
        return go ? go->GetComponent<T>() : nullptr;
    }
    // Centre of an element on screen, in pixels.
    static Vec2 Centre(const std::string& name) {
        Canvas::LayoutAll();
        GameObject* go = GameObject::Find(name);
        if (!go) return {-1, -1};
        auto* rt = RectTransform::Of(go->transform());
        return rt ? (rt->ScreenMin() + rt->ScreenMax()) * 0.5f : Vec2(-1, -1);
    }

private:
    int _screenBefore[2] = {Screen::Width(), Screen::Height()};

public:
    TestWorld world;
    std::unique_ptr<RenderBackend> backend;
    std::unique_ptr<Painter> painter;
};

}  // namespace tf::test
