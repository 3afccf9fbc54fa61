#pragma once
// Data assets: named objects edited by designers and shared by reference for the whole run. Each
// path is loaded once; run-time state lives in memory only and is never written back.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/object.h"

namespace tf {

class DataAsset : public Object {
public:
    DataAsset() = default;
    ~DataAsset() override = default;
    // The content path it was loaded from ("data/GameData"); empty for assets made in code.
    const std::string& path() const { return _path; }
    const std::string& name() const { return _name; }
    void SetName(std::string n) { _name = std::move(n); }
    const TypeInfo* Type() const { return _type; }
    // After the fields are filled.
    virtual void OnLoaded() {}

private:
    friend class AssetDatabase;
    std::string _path;
    std::string _name;
    const TypeInfo* _type = nullptr;
};

// A parsed object template ("templates/hazards/Stalactite"), instanced with Instantiate.
class Template {
public:
    Template(std::string path, Json root);
    ~Template();
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;
    const std::string& path() const { return _path; }
    const Json& root() const { return *_root; }
    std::string name() const;

private:
    std::string _path;
    std::unique_ptr<const Json> _root;  // held apart so that this header needs no JSON library
};

class AssetDatabase {
public:
    // Loads (once) the asset at a content path; null with logged errors when it cannot.
    template <class T>
    static T* Load(const std::string& path) {
        std::vector<LoadError> errors;
        DataAsset* a = LoadAsset(path, &errors);
        LogErrors(errors);
        return dynamic_cast<T*>(a);
    }
    static DataAsset* LoadAsset(const std::string& path, std::vector<LoadError>* errors);
    static const Template* LoadTemplate(const std::string& path, std::vector<LoadError>* errors);
    static const Template* LoadTemplate(const std::string& path);
    // A parsed content document (a scene file), read once per path for the run.
    static const Json* LoadDocument(const std::string& normalizedPath, std::vector<LoadError>* errors);

    // An asset made in code (tests, defaults), owned by the database.
    template <class T>
    static T* Create(const std::string& name = {}) {
        auto a = std::make_unique<T>();
        a->SetName(name);
        T* p = a.get();
        Own(std::move(a));
        return p;
    }

    // Forgets everything loaded (a new run).
    static void Clear();
    static void LogErrors(const std::vector<LoadError>& errors);

private:
    static void Own(std::unique_ptr<DataAsset> asset);
};

// Templates and assets under content/resources, by resource path ("Singletons/LoadingManager").
class Resources {
public:
    static const Template* LoadTemplate(const std::string& resourcePath);
    template <class T>
    static T* Load(const std::string& resourcePath) {
        return AssetDatabase::Load<T>("resources/" + resourcePath);
    }
};

}  // namespace tf
