/*
 * Keeps parsed content in one process-wide store, so a second request for a path returns the same
 * object without reading the file again. A load looks up the normalized path, parses the JSON on a
 * miss and stores the result; failures go into the caller's error list and give null. Assets are
 * also built from their registered type, and decoding their fields can re-enter LoadAsset through
 * LoadAssetField. The store owns what it returns, and the pointers last until Clear.
 */
#include "engine/core/asset.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/project.h"

namespace tf {

bool ReadContentJson(const std::string& normalized, Json* out, std::vector<LoadError>* errors);

namespace {
// Keys are normalized paths. Values sit behind unique_ptr, so the raw pointers handed out stay
// good when a map grows and rehashes.
struct Database {
    std::unordered_map<std::string, std::unique_ptr<DataAsset>> assets;
    std::unordered_map<std::string, std::unique_ptr<Template>> templates;
    std::unordered_map<std::string, std::unique_ptr<Json>> documents;
    // Assets that no path leads to: those made in code, and those whose load failed after others
    // could already point at them.
    std::vector<std::unique_ptr<DataAsset>> made;
};
Database& Db() {
    static Database db;
    return db;
}
}  // namespace

Template::Template(std::string path, Json root)
    : _path(std::move(path)), _root(std::make_unique<const Json>(std::move(root))) {}
// Defined here, where Json is a complete type, because destroying the unique_ptr needs one.
Template::~Template() = default;

// A string "name" in the root wins, otherwise the part after the last slash: in
// "templates/hazards/Stalactite" that slash is at 17, so substr(18) gives "Stalactite".
std::string Template::name() const {
    const Json& root = *_root;
    if (root.is_object() && root.contains("name") && root["name"].is_string()) return root["name"].get<std::string>();
    const size_t slash = _path.rfind('/');
    return slash == std::string::npos ? _path : _path.substr(slash + 1);
}

DataAsset* AssetDatabase::LoadAsset(const std::string& path, std::vector<LoadError>* errors) {
    auto norm = content::Normalize(path);
    if (!norm) {
        errors->push_back({path, "", "not a valid content path"});
        return nullptr;
    }
    Database& db = Db();
    if (auto it = db.assets.find(*norm); it != db.assets.end()) return it->second.get();
    Json j;
    // Nothing is stored yet, so after a failure here a later call reads the file again.
    if (!ReadContentJson(*norm, &j, errors)) return nullptr;
    const std::string display = content::DisplayName(*norm);
    FieldContext c(display, errors, nullptr);
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
        c.Error("expected a data asset {\"type\": ...}");
        return nullptr;
    }
    const TypeInfo* info = TypeRegistry::Get().Find(j["type"].get<std::string>());
    if (!info || info->kind != TypeKind::Asset) {
        auto s = c.Member("type");
        c.Error("unknown asset type \"" + j["type"].get<std::string>() + "\"");
        return nullptr;
    }
    std::unique_ptr<Object> made = info->create();
    std::unique_ptr<DataAsset> asset(static_cast<DataAsset*>(made.release()));
    asset->_path = *norm;
    asset->_type = info;
    const size_t slash = norm->rfind('/');
    asset->_name = slash == std::string::npos ? *norm : norm->substr(slash + 1);
    // The caller's list may already hold errors from other loads, so failure is judged by growth,
    // not by the list being non-empty.
    const size_t before = errors->size();
    // Registered before its fields are read, so assets that refer to each other share instances.
    DataAsset* p = asset.get();
    // If A refers to B and B back to A, B's load finds A here and gets its pointer while A is
    // still being filled and its OnLoaded has not run.
    db.assets[*norm] = std::move(asset);
    detail::DecodeObject(info->fields, info->fieldIndex, static_cast<void*>(static_cast<Object*>(p)), j, c,
                         {"type", "name"});
    if (errors->size() != before) {
        // Kept alive (others may already point at it) but never handed out again.
        db.made.push_back(std::move(db.assets[*norm]));
        db.assets.erase(*norm);
        return nullptr;
    }
    // Replaces the name taken from the path, and does so before OnLoaded so that hook sees the
    // final one.
    if (j.contains("name") && j["name"].is_string()) p->_name = j["name"].get<std::string>();
    p->OnLoaded();
    return p;
}

const Template* AssetDatabase::LoadTemplate(const std::string& path, std::vector<LoadError>* errors) {
    auto norm = content::Normalize(path);
    if (!norm) {
        errors->push_back({path, "", "not a valid content path"});
        return nullptr;
    }
    Database& db = Db();
    if (auto it = db.templates.find(*norm); it != db.templates.end()) return it->second.get();
    Json j;
    if (!ReadContentJson(*norm, &j, errors)) return nullptr;
    if (!j.is_object()) {
        errors->push_back({content::DisplayName(*norm), "", "expected an object template"});
        return nullptr;
    }
    auto t = std::make_unique<Template>(*norm, std::move(j));
    const Template* p = t.get();
    db.templates[*norm] = std::move(t);
    return p;
}

const Template* AssetDatabase::LoadTemplate(const std::string& path) {
    std::vector<LoadError> errors;
    const Template* t = LoadTemplate(path, &errors);
    LogErrors(errors);
    return t;
}

// The path is the key exactly as given, so it must already be normalized; two spellings would be
// parsed and kept twice.
const Json* AssetDatabase::LoadDocument(const std::string& normalizedPath, std::vector<LoadError>* errors) {
    Database& db = Db();
    if (auto it = db.documents.find(normalizedPath); it != db.documents.end()) return it->second.get();
    auto doc = std::make_unique<Json>();
    if (!ReadContentJson(normalizedPath, doc.get(), errors)) return nullptr;
    const Json* p = doc.get();
    db.documents[normalizedPath] = std::move(doc);
    return p;
}

// Pointers obtained from the loaders or from Create dangle after this.
void AssetDatabase::Clear() {
    Database& db = Db();
    db.assets.clear();
    db.templates.clear();
    db.documents.clear();
    db.made.clear();
}

void AssetDatabase::Own(std::unique_ptr<DataAsset> asset) { Db().made.push_back(std::move(asset)); }

void AssetDatabase::LogErrors(const std::vector<LoadError>& errors) { tf::LogErrors(errors); }

const Template* Resources::LoadTemplate(const std::string& resourcePath) {
    return AssetDatabase::LoadTemplate("resources/" + resourcePath);
}

namespace detail {

DataAsset* LoadAssetField(const Json& v, const std::type_info& /*expected*/, const char* /*expectedName*/,
                          FieldContext& c, bool* ok) {
    // JSON null is a valid "no asset": the result is null but ok is left alone, which tells it
    // apart from a failure.
    if (v.is_null()) return nullptr;
    if (!v.is_string() || v.get<std::string>().empty() || v.get<std::string>()[0] != '@') {
        c.Error("expected an asset reference \"@path\"");
        *ok = false;
        return nullptr;
    }
    // Collected apart and repeated through c, so a fault inside the referenced asset is reported
    // at the field that names it.
    std::vector<LoadError> errs;
    DataAsset* a = AssetDatabase::LoadAsset(v.get<std::string>(), &errs);
    if (!a) {
        for (auto& e : errs) c.Error("cannot load asset: " + e.ToString());
        if (errs.empty()) c.Error("cannot load asset " + v.get<std::string>());
        *ok = false;
    }
    return a;
}

const Template* LoadTemplateField(const Json& v, FieldContext& c, bool* ok) {
    if (v.is_null()) return nullptr;
    if (!v.is_string() || v.get<std::string>().empty() || v.get<std::string>()[0] != '@') {
        c.Error("expected a template reference \"@path\"");
        *ok = false;
        return nullptr;
    }
    std::vector<LoadError> errs;
    const Template* t = AssetDatabase::LoadTemplate(v.get<std::string>(), &errs);
    if (!t) {
        for (auto& e : errs) c.Error("cannot load template: " + e.ToString());
        *ok = false;
    }
    return t;
}

}  // namespace detail
}  // namespace tf
