/*
 * Keeps instances of templates for reuse, one pool per template. PrefabPoolManager finds or
 * creates the pool, takes the instance that has been idle longest and records its template and
 * in-use state under its instance id; a return looks that record up to choose the pool. Pool hooks
 * on the instance are told of their pool, of each take and of each reset. A scene load destroys
 * the instances and drops pools and records, so pool pointers must not be kept across one.
 */
#include "game/core/prefab_pool.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"

namespace tf {

namespace {
// Calls fn on every pool hook of the object (no allocation: this runs on every take and return).
template <class F>
void ForPoolHooks(GameObject* go, F fn) {
    for (auto& c : go->components())
        if (auto* p = dynamic_cast<IPoolObject*>(c.get()); p && !c->IsDestroying()) fn(p);
}
IPoolObject* FirstPoolHook(GameObject* go) {
    for (auto& c : go->components())
        if (auto* p = dynamic_cast<IPoolObject*>(c.get()); p && !c->IsDestroying()) return p;
    return nullptr;
}
}  // namespace

// ---- pool ----

PrefabPool::PrefabPool(const Template* prefab, int resize, int maxSize, Transform* root) : _root(root) {
    if (!prefab) {
        Log::Error("New pool prefab NULL!");
        return;
    }
    _prefab = prefab;
    _resizeValue = resize;
    _maxPoolSize = maxSize;
    ResizePool(resize);
}

GameObject* PrefabPool::CreateInstance() {
    if (!_prefab) return nullptr;
    GameObject* go = Instantiate(_prefab);
    if (!go) return nullptr;
    // SetPool comes before POReset, so a hook's reset can already count on its pool. Both run
    // before the instance is deactivated and parked under the root.
    ForPoolHooks(go, [this](IPoolObject* p) {
        p->SetPool(this);
        p->POReset();
    });
    go->SetActive(false);
    go->transform()->SetParent(_root.Get());
    _instsFree.emplace_back(go);
    _instsAll.emplace_back(go);
    return go;
}

// Adds size more instances rather than growing to that total: 5 on a pool of 3 gives 8. Stops at
// the first failure.
void PrefabPool::ResizePool(int size) {
    for (int i = 0; i < size; ++i)
        if (!CreateInstance()) break;
}

GameObject* PrefabPool::GetFree() {
    // Instances destroyed behind the pool's back are skipped.
    while (!_instsFree.empty() && !_instsFree.front()) _instsFree.pop_front();
    // Growth happens only when no idle instance is left; a resize value of 0 or less still adds
    // one, so that the take can succeed.
    if (_instsFree.empty()) ResizePool(_resizeValue > 0 ? _resizeValue : 1);
    while (!_instsFree.empty() && !_instsFree.front()) _instsFree.pop_front();
    if (_instsFree.empty()) return nullptr;
    GameObject* go = _instsFree.front().Get();
    _instsFree.pop_front();
    ForPoolHooks(go, [](IPoolObject* p) { p->POGet(); });
    return go;
}

void PrefabPool::Release(GameObject* obj) {
    if (!obj) return;
    // The same reset as on creation, so an idle instance has been through it whether new or
    // returned.
    ForPoolHooks(obj, [](IPoolObject* p) { p->POReset(); });
    _instsFree.emplace_back(obj);
}

void PrefabPool::RemoveAll() {
    if (_instsAll.empty()) return;
    // _instsAll also holds the instances now in use, so these are destroyed along with the idle
    // ones.
    for (auto& ref : _instsAll)
        if (GameObject* go = ref.Get()) Destroy(go);
    _instsAll.clear();
    _instsFree.clear();
}

size_t PrefabPool::FreeCount() const {
    size_t n = 0;
    for (auto& r : _instsFree)
        if (r) ++n;
    return n;
}

size_t PrefabPool::TotalCount() const {
    size_t n = 0;
    for (auto& r : _instsAll)
        if (r) ++n;
    return n;
}

// ---- manager ----

PrefabPool* PrefabPoolManager::CreatePool(const Template* prefab, int resize, int maxSize) {
    if (!prefab) {
        Log::Error("Pool registration error: prefab is Null!");
        return nullptr;
    }
    auto it = _pools.find(prefab);
    if (it != _pools.end()) return it->second.get();
    auto pool = std::make_unique<PrefabPool>(prefab, resize, maxSize, transform());
    PrefabPool* p = pool.get();
    // The map owns the pool through a pointer, so its address, already handed to the hooks,
    // survives a rehash.
    _pools.emplace(prefab, std::move(pool));
    return p;
}

PrefabPool* PrefabPoolManager::GetPool(const Template* prefab) const {
    auto it = _pools.find(prefab);
    return it == _pools.end() ? nullptr : it->second.get();
}

void PrefabPoolManager::ResizePoolRow(const Template* prefab, int resize) {
    if (PrefabPool* p = GetPool(prefab)) p->ResizePool(resize);
}

// Empties the pool but keeps it registered, so the next take refills it by its resize value.
void PrefabPoolManager::ClearPool(const Template* prefab) {
    if (PrefabPool* p = GetPool(prefab)) p->RemoveAll();
}

void PrefabPoolManager::ClearAll() {
    for (auto& [prefab, pool] : _pools) pool->RemoveAll();
    _pools.clear();
    _instPrefMap.clear();
}

GameObject* PrefabPoolManager::GetFree(const Template* prefab) {
    PrefabPool* pool = CreatePool(prefab, poolResize, maxPoolSize);
    if (!pool) return nullptr;
    GameObject* go = pool->GetFree();
    if (!go) return nullptr;
    // An instance taken before keeps its record, and only its in-use flag is set again.
    Handed& h = _instPrefMap.try_emplace(go->InstanceId(), Handed{prefab, false}).first->second;
    h.inUse = true;
    if (!go->transform()->parent()) go->transform()->SetParent(transform());
    return go;
}

// True means the matter is settled: the instance went back, was already back, or was destroyed.
// False leaves it untouched with the caller.
bool PrefabPoolManager::RemoveInstance(GameObject* instance) {
    if (!instance || !instance->IsAlive()) return true;
    auto known = _instPrefMap.find(instance->InstanceId());
    if (known == _instPrefMap.end()) {
        // Not ours (or from before the last scene load): it must not end up in a pool.
        Log::Error("Pool return error: instance was not taken from a pool: " + instance->name());
        Destroy(instance);
        return true;
    }
    if (IPoolObject* hook = FirstPoolHook(instance); hook && !hook->Pool()) return false;
    // Only a pool this manager owns takes it back, whatever the hook says.
    PrefabPool* pool = GetPool(known->second.prefab);
    if (!pool) return false;
    // Handing back twice must not put one instance in the idle queue twice.
    if (!known->second.inUse) return true;
    known->second.inUse = false;
    pool->Release(instance);
    instance->SetActive(false);
    instance->transform()->SetParent(transform(), false);
    return true;
}

GameObject* PrefabPoolManager::GetObject(const Template* prefab) {
    PrefabPoolManager* m = Instance();
    return m ? m->GetFree(prefab) : nullptr;
}

GameObject* PrefabPoolManager::GetObject(const Template* prefab, Transform* parent, const Vec3& position,
                                         const Quat& rotation) {
    GameObject* go = GetObject(prefab);
    if (!go) return nullptr;
    Transform* t = go->transform();
    // The parent comes first, so that changing it cannot disturb the position and rotation set
    // next.
    t->SetParent(parent);
    t->SetPosition(position);
    t->SetRotation(rotation);
    return go;
}

void PrefabPoolManager::RemoveObject(GameObject* instance) {
    if (PrefabPoolManager* m = Instance()) m->RemoveInstance(instance);
}

void PrefabPoolManager::FillPoolUntyped(const Template* prefab, int count) {
    PrefabPoolManager* m = Instance();
    if (!m || !prefab) return;
    // A new pool already gets poolResize instances from its constructor and count comes on top:
    // with 2 and 5 it starts with 7.
    if (PrefabPool* pool = m->CreatePool(prefab, poolResize, maxPoolSize)) pool->ResizePool(count);
}

void PrefabPoolManager::OnEnable() { Runtime::Current()->SceneLoaded.Add(this, &PrefabPoolManager::OnSceneLoaded); }

void PrefabPoolManager::OnDisable() {
    // The runtime may already be gone when the manager is disabled.
    if (Runtime::Current()) Runtime::Current()->SceneLoaded.Remove(this, &PrefabPoolManager::OnSceneLoaded);
}

void PrefabPoolManager::OnSceneLoaded(Scene& /*scene*/) {
    Log::Info("Pool sceneloaded");
    ClearAll();
}

TF_REGISTER_COMPONENT(PrefabPoolManager);

}  // namespace tf
