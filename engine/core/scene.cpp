/*
 * Holds a scene's objects in an owning list and its top-level objects in a second list of plain
 * pointers, whose order is the root order. Adopt takes an object in and Release hands it back out.
 * The slot number stored in each object ties the two together, so leaving needs no search of the
 * owning list.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/gameobject.h"
#include "engine/core/runtime.h"

namespace tf {

Scene::Scene(std::string name, int buildIndex) : _name(std::move(name)), _buildIndex(buildIndex) {}

Scene::~Scene() {
    // No hooks here: the runtime ran them before letting the scene go. Objects go before the
    // systems so components can still reach their world while they are torn down.
    _roots.clear();
    _objects.clear();
    _systems.clear();
}

void Scene::CreateSystems() {
    for (auto& f : Runtime::SceneSystemFactories())
        if (auto s = f(*this)) _systems.push_back(std::move(s));
}

std::vector<GameObject*> Scene::AllObjects() const {
    std::vector<GameObject*> out;
    out.reserve(_objects.size());
    for (auto& o : _objects) out.push_back(o.get());
    return out;
}

std::vector<Scene*> Scene::Loaded() {
    Runtime* rt = Runtime::Current();
    return rt ? rt->LoadedScenes() : std::vector<Scene*>{};
}

void Scene::Adopt(std::unique_ptr<GameObject> object, bool asRoot) {
    GameObject* go = object.get();
    go->_scene = this;
    go->_sceneIndex = _objects.size();
    _objects.push_back(std::move(object));
    if (asRoot) _roots.push_back(go);
}

std::unique_ptr<GameObject> Scene::Release(GameObject* object) {
    if (object->_scene != this) return nullptr;
    ++_releases;
    const size_t i = object->_sceneIndex;
    std::unique_ptr<GameObject> out = std::move(_objects[i]);
    // The last object fills the gap, so releasing slot 1 of 4 moves slot 3 into slot 1, and its
    // stored index must follow. When the object is itself the last, its slot is already null and
    // must not be dereferenced.
    if (i + 1 != _objects.size()) {
        _objects[i] = std::move(_objects.back());
        _objects[i]->_sceneIndex = i;
    }
    _objects.pop_back();
    RemoveRoot(object);
    object->_scene = nullptr;
    return out;
}

void Scene::AddRoot(GameObject* object) {
    if (std::find(_roots.begin(), _roots.end(), object) == _roots.end()) _roots.push_back(object);
}
void Scene::RemoveRoot(GameObject* object) {
    auto it = std::find(_roots.begin(), _roots.end(), object);
    if (it != _roots.end()) _roots.erase(it);
}
int Scene::RootIndexOf(const GameObject* object) const {
    auto it = std::find(_roots.begin(), _roots.end(), object);
    return it == _roots.end() ? -1 : static_cast<int>(it - _roots.begin());
}
void Scene::SetRootIndex(GameObject* object, int index) {
    RemoveRoot(object);
    // Clamped after the removal, so with 3 roots an index of 9 becomes 2, the end of the shortened
    // list.
    index = std::clamp(index, 0, static_cast<int>(_roots.size()));
    _roots.insert(_roots.begin() + index, object);
}

}  // namespace tf
