/*
 * Stores small typed values under text keys in one of three places: the platform preferences, an
 * XML file in the data folder, or memory. The file and memory stores hold each value as a
 * StorageValue, and their getters convert the stored kind to the requested one. In the XML each
 * value carries the name of its kind, so the kind survives saving and loading. FileStorage needs a
 * Load first to bind its file name; after that its setters change only the dictionary in memory,
 * and Save writes it out whole.
 */
#include "game/data/storage.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <pugixml.hpp>
#include <sstream>
#include <system_error>
#include <type_traits>

#include "engine/core/log.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/file_io.h"
#include "engine/platform/preferences.h"

namespace tf {
namespace {

#if defined(__EMSCRIPTEN__)
// The web toolchain's libc++ has no floating-point from_chars/to_chars. strtof stands in, after
// refusing what from_chars refuses (leading space, a second sign, hex).
bool ParseFloatText(std::string_view text, float& out) {
    if (text.empty() || text.front() == '+' || std::isspace(static_cast<unsigned char>(text.front())) ||
        text.find_first_of("xX") != std::string_view::npos)
        return false;
    const std::string s(text);
    char* end = nullptr;
    // strtof sets errno on a range error but does not clear it on success, so a leftover ERANGE
    // would make a good number fail.
    errno = 0;
    const float v = std::strtof(s.c_str(), &end);
    // The end pointer must reach the last character: "1.5x" stops at the x and is refused. out is
    // written only after this test.
    if (errno == ERANGE || end != s.c_str() + s.size()) return false;
    out = v;
    return true;
}
#endif

// Parses a number only if it uses up the whole text: "12" passes, "12abc" and "" fail. One leading
// plus is dropped because from_chars does not accept it. After a false result out may still have
// been written, so callers parse into a local and use it only on true.
template <class T>
bool ParseWhole(std::string_view text, T& out) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
#if defined(__EMSCRIPTEN__)
    if constexpr (std::is_same_v<T, float>) {
        return ParseFloatText(text, out);
    } else
#endif
    {
        const char* end = text.data() + text.size();
        auto [ptr, ec] = std::from_chars(text.data(), end, out);
        return ec == std::errc() && ptr == end && !text.empty();
    }
}

// Gives text that reads back as the same finite float, so saving does not alter a value. On the
// web, 16777216 comes out as 1.67772e+07 with 6 digits and 1.677722e+07 with 7, neither of which
// reads back equal, so it is written with 8.
std::string FloatText(float f) {
    char buffer[64];
#if defined(__EMSCRIPTEN__)
    // The shortest of 6 to 9 digits that reads back as the same float.
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(f));
        if (std::strtof(buffer, nullptr) == f || digits == 9) break;
    }
    return buffer;
#else
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, f);
    return ec == std::errc() ? std::string(buffer, ptr) : std::string("0");
#endif
}

std::string TicksText(Timestamp t) { return std::to_string(t.Ticks); }

// Ignores ASCII letter case, so the "True" of StorageValueToString is read as well. Other text,
// "1" included, returns false and leaves out alone.
bool BoolFromText(std::string_view text, bool& out) {
    auto lower = [](std::string_view s) {
        std::string r(s);
        for (char& c : r) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return r;
    };
    std::string t = lower(text);
    if (t == "true") out = true;
    else if (t == "false") out = false;
    else return false;
    return true;
}

}  // namespace

Timestamp ParseTicks(std::string_view text) {
    int64_t ticks = 0;
    if (!ParseWhole(text, ticks)) return Timestamp{};
    return Timestamp{ticks};
}

// Text must be an integer from end to end: "42" gives 42, but "2.5" gives def because parsing
// stops at the point. A timestamp also gives def.
int32_t StorageValueToInt(const StorageValue& v, int32_t def) {
    if (const auto* i = std::get_if<int32_t>(&v)) return *i;
    if (const auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    if (const auto* f = std::get_if<float>(&v)) {
        // Nearest, ties to even; values outside the integer range do not convert.
        double r = std::nearbyint(static_cast<double>(*f));
        // Tested as double, where both int32 limits are exact, because casting a value outside
        // them is undefined behaviour. 2.5 gives 2 and 3.5 gives 4, while 2147483648, NaN and the
        // infinities give def.
        if (!std::isfinite(r) || r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max())
            return def;
        return static_cast<int32_t>(r);
    }
    if (const auto* s = std::get_if<std::string>(&v)) {
        int32_t i = 0;
        return ParseWhole(*s, i) ? i : def;
    }
    return def;
}

float StorageValueToFloat(const StorageValue& v, float def) {
    if (const auto* f = std::get_if<float>(&v)) return *f;
    if (const auto* i = std::get_if<int32_t>(&v)) return static_cast<float>(*i);
    if (const auto* b = std::get_if<bool>(&v)) return *b ? 1.0f : 0.0f;
    if (const auto* s = std::get_if<std::string>(&v)) {
        float f = 0;
        return ParseWhole(*s, f) ? f : def;
    }
    return def;
}

// Every kind has a text form, so no default is needed. The tests leave only the timestamp for the
// final std::get; a sixth kind added to StorageValue would make it throw unless handled before.
std::string StorageValueToString(const StorageValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* i = std::get_if<int32_t>(&v)) return std::to_string(*i);
    if (const auto* f = std::get_if<float>(&v)) return FloatText(*f);
    if (const auto* b = std::get_if<bool>(&v)) return *b ? "True" : "False";
    return TicksText(std::get<Timestamp>(v));
}

// Any number other than zero is true, so 2 is true here, whereas PlayerPrefsStorage::GetBool takes
// only 1. The text "1" gives def.
bool StorageValueToBool(const StorageValue& v, bool def) {
    if (const auto* b = std::get_if<bool>(&v)) return *b;
    if (const auto* i = std::get_if<int32_t>(&v)) return *i != 0;
    if (const auto* f = std::get_if<float>(&v)) return *f != 0.0f;
    if (const auto* s = std::get_if<std::string>(&v)) {
        bool b = false;
        return BoolFromText(*s, b) ? b : def;
    }
    return def;
}

Timestamp StorageValueToTime(const StorageValue& v) {
    if (const auto* t = std::get_if<Timestamp>(&v)) return *t;
    if (const auto* s = std::get_if<std::string>(&v)) return ParseTicks(*s);
    return Timestamp{};
}

// ---- PlayerPrefsStorage ----

void PlayerPrefsStorage::Save() { Preferences::Flush(); }
void PlayerPrefsStorage::Load(const std::string&) {}
void PlayerPrefsStorage::DeleteKey(std::string_view key) { Preferences::DeleteKey(key); }
void PlayerPrefsStorage::DeleteAll() { Preferences::DeleteAll(); }
bool PlayerPrefsStorage::HasKey(std::string_view key) { return Preferences::HasKey(key); }
int32_t PlayerPrefsStorage::GetInt(std::string_view key, int32_t def) { return Preferences::GetInt(key, def); }
std::string PlayerPrefsStorage::GetString(std::string_view key, std::string_view def) {
    return Preferences::GetString(key, def);
}
float PlayerPrefsStorage::GetFloat(std::string_view key, float def) { return Preferences::GetFloat(key, def); }

// The default is passed down as 1 or 0 and matters only where the store falls back to it: a stored
// 2 gives false even when def is true.
bool PlayerPrefsStorage::GetBool(std::string_view key, bool def) {
    // Only a stored 1 is true.
    return Preferences::GetInt(key, def ? 1 : 0) == 1;
}

// Ticks are kept as text, since a present-day count does not fit the int32 used by GetInt. The
// fallback "0" parses, so it gives the zero timestamp without the warning.
Timestamp PlayerPrefsStorage::GetTime(std::string_view key) {
    std::string text = GetString(key, "0");
    int64_t ticks = 0;
    if (!ParseWhole(std::string_view(text), ticks)) {
        Log::Warning("Stored time is not a tick count: " + std::string(key));
        return Timestamp{};
    }
    return Timestamp{ticks};
}

// The old value has to be read before the write. A missing key reads as 0, so storing 0 for the
// first time returns false; the string, float and bool setters behave the same with "", 0 and
// false.
bool PlayerPrefsStorage::SetInt(std::string_view key, int32_t val) {
    int32_t old = Preferences::GetInt(key, 0);
    Preferences::SetInt(key, val);
    return val != old;
}

bool PlayerPrefsStorage::SetString(std::string_view key, std::string_view val) {
    std::string old = Preferences::GetString(key, "");
    Preferences::SetString(key, val);
    return old != val;
}

bool PlayerPrefsStorage::SetFloat(std::string_view key, float val) {
    float old = Preferences::GetFloat(key, 0.0f);
    Preferences::SetFloat(key, val);
    return val != old;
}

bool PlayerPrefsStorage::SetBool(std::string_view key, bool val) {
    bool old = Preferences::GetInt(key, 0) == 1;
    Preferences::SetInt(key, val ? 1 : 0);
    return val != old;
}

void PlayerPrefsStorage::SetTime(std::string_view key, Timestamp time) { SetString(key, TicksText(time)); }

// ---- XmlSerializableDictionary ----

namespace {
constexpr const char* kTypeAttr = "xsi:type";

// The cases follow the order of the alternatives in StorageValue, so reordering the variant would
// mislabel values. The names must be ones that ParseValue accepts.
const char* TypeName(const StorageValue& v) {
    switch (v.index()) {
        case 0: return "xsd:int";
        case 1: return "xsd:float";
        case 2: return "xsd:string";
        case 3: return "xsd:boolean";
        default: return "xsd:long";  // a timestamp, as its tick count
    }
}

// Bools are written in lower case here because ParseValue does not accept the "True" of
// StorageValueToString.
std::string ValueText(const StorageValue& v) {
    if (const auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    return StorageValueToString(v);
}

// Strict inverse of TypeName and ValueText: an unknown type name or a number with characters left
// over returns false and leaves out unchanged. Empty text is a valid string but no valid number or
// bool.
bool ParseValue(std::string_view type, std::string_view text, StorageValue& out) {
    if (type == "xsd:string") {
        out = std::string(text);
        return true;
    }
    if (type == "xsd:int") {
        int32_t i = 0;
        if (!ParseWhole(text, i)) return false;
        out = i;
        return true;
    }
    if (type == "xsd:float") {
        float f = 0;
        if (!ParseWhole(text, f)) return false;
        out = f;
        return true;
    }
    if (type == "xsd:boolean") {
        if (text == "true" || text == "1") out = true;
        else if (text == "false" || text == "0") out = false;
        else return false;
        return true;
    }
    if (type == "xsd:long") {
        int64_t t = 0;
        if (!ParseWhole(text, t)) return false;
        out = Timestamp{t};
        return true;
    }
    return false;
}
}  // namespace

// Each entry becomes item/key/string and item/value/anyType, with the kind in an attribute: the
// integer 5 has type xsd:int and text 5. ReadXml looks for exactly these element names.
void XmlSerializableDictionary::WriteXml(pugi::xml_node& node) const {
    for (const auto& [key, value] : *this) {
        pugi::xml_node item = node.append_child("item");
        item.append_child("key").append_child("string").text().set(key.c_str());
        pugi::xml_node any = item.append_child("value").append_child("anyType");
        any.append_attribute(kTypeAttr).set_value(TypeName(value));
        any.text().set(ValueText(value).c_str());
    }
}

bool XmlSerializableDictionary::ReadXml(const pugi::xml_node& node, std::string* error) {
    Clear();
    auto fail = [&](const std::string& why) {
        Clear();
        if (error) *error = why;
        return false;
    };
    int index = 0;
    for (pugi::xml_node item = node.first_child(); item; item = item.next_sibling()) {
        // Comments and the whitespace between items are children too. They are skipped and not
        // counted, so the index in an error message counts elements from 0.
        if (item.type() != pugi::node_element) continue;
        std::string at = "item " + std::to_string(index++);
        if (std::string_view(item.name()) != "item") return fail(at + ": unexpected element " + item.name());
        // A pugixml lookup on an empty node gives another empty node, so a missing outer element
        // and a missing inner one are both caught by the two tests below.
        pugi::xml_node key = item.child("key").child("string");
        pugi::xml_node any = item.child("value").child("anyType");
        if (!key) return fail(at + ": no key");
        if (!any) return fail(at + ": no value");
        StorageValue value;
        // A missing attribute reads as an empty type name, which ParseValue refuses, so one
        // untyped value fails the whole document.
        if (!ParseValue(any.attribute(kTypeAttr).value(), any.child_value(), value))
            return fail(at + ": bad value of type \"" + std::string(any.attribute(kTypeAttr).value()) + "\"");
        std::string k = key.child_value();
        if (Contains(k)) return fail(at + ": duplicate key \"" + k + "\"");
        Set(k, std::move(value));
    }
    return true;
}

// Declares the two prefixes that the value types use, as a namespace-aware XML reader requires.
// The root's name is not checked on reading.
std::string XmlSerializableDictionary::ToXmlText() const {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("dictionary");
    root.append_attribute("xmlns:xsi").set_value("http://www.w3.org/2001/XMLSchema-instance");
    root.append_attribute("xmlns:xsd").set_value("http://www.w3.org/2001/XMLSchema");
    WriteXml(root);
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

bool XmlSerializableDictionary::FromXmlText(std::string_view text, std::string* error) {
    Clear();
    pugi::xml_document doc;
    // pugixml drops whitespace-only text by default; keeping it lets a stored string of two spaces
    // come back as it was.
    pugi::xml_parse_result parsed =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8);
    if (!parsed) {
        if (error) *error = std::string("XML error: ") + parsed.description() + " at offset " +
                            std::to_string(parsed.offset);
        return false;
    }
    pugi::xml_node root = doc.document_element();
    if (!root) {
        if (error) *error = "no dictionary element";
        return false;
    }
    return ReadXml(root, error);
}

// ---- FileStorage ----

namespace {
// The name is chosen by code, but it still must stay inside the data folder.
bool IsInsideName(const std::string& name) {
    std::filesystem::path p(name);
    if (name.empty() || p.is_absolute()) return false;
    // Compares whole path components, so "a..b" passes, while "a/../b" is refused even though it
    // would resolve to a name inside the folder.
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}
}  // namespace

// An empty path means that no file is bound; joining an empty name would give the data folder
// itself.
std::filesystem::path FileStorage::FullPath() const {
    if (_fileName.empty()) return {};
    return DataFolder::Path() / _fileName;
}

// DataMap is replaced only after a file was read and parsed completely. A refused name changes
// nothing; a missing file is created empty and DataMap keeps what it held.
void FileStorage::Load(const std::string& filename) {
    if (!IsInsideName(filename)) {
        Log::Error("Storage file name must be relative to the data folder: " + filename);
        return;
    }
    _fileName = filename;
    std::filesystem::path path = FullPath();
    Log::Info(path.string());
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        std::filesystem::create_directories(path.parent_path(), ec);
        if (!WriteFileAtomic(path, "")) Log::Error("Cannot create storage file " + path.string());
        return;  // an empty file holds no dictionary
    }
    std::string text, error;
    if (!ReadWholeFile(path, text, &error)) {
        Log::Error("Cannot read storage file: " + error);
        return;
    }
    // FromXmlText clears its target first, so parsing straight into DataMap would lose the current
    // values on a bad file. An empty file, such as an earlier Load created, ends in the warning
    // below.
    XmlSerializableDictionary read;
    if (!read.FromXmlText(text, &error)) {
        Log::Warning("Storage file " + path.string() + " not read: " + error);
        return;
    }
    DataMap = std::move(read);
}

void FileStorage::Save() {
    std::filesystem::path path = FullPath();
    if (path.empty()) {
        Log::Error("Storage saved before a file was loaded");
        return;
    }
    Log::Info(path.string());
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::string error;
    if (!WriteFileAtomic(path, DataMap.ToXmlText(), &error)) Log::Error("Cannot save storage: " + error);
}

// Clears the dictionary and moves the file aside with .bak added to its full name, "a.xml" to
// "a.xml.bak". The name stays bound, so a later Save writes a new file. With no file bound, only
// memory is cleared.
void FileStorage::DeleteAll() {
    DataMap = XmlSerializableDictionary();
    std::filesystem::path path = FullPath();
    if (path.empty()) return;
    std::error_code ec;
    // The rename below needs a source file, so a missing one is created empty.
    if (!std::filesystem::exists(path, ec) && !WriteFileAtomic(path, "")) {
        Log::Error("Cannot create storage file " + path.string());
        return;
    }
    std::filesystem::path bak = path;
    bak += ".bak";
    // The rename overwrites ec, so a failed removal is not reported by itself; only the move
    // decides whether an error is logged.
    std::filesystem::remove(bak, ec);
    std::filesystem::rename(path, bak, ec);
    if (ec) Log::Error("Cannot move storage file aside " + path.string() + ": " + ec.message());
}

void FileStorage::DeleteKey(std::string_view key) { DataMap.Erase(std::string(key)); }
bool FileStorage::HasKey(std::string_view key) { return DataMap.Contains(std::string(key)); }

// A value that cannot be converted gives def just as a missing key does. GetString differs, since
// any stored kind can become text.
int32_t FileStorage::GetInt(std::string_view key, int32_t def) {
    const StorageValue* v = DataMap.Find(std::string(key));
    return v ? StorageValueToInt(*v, def) : def;
}
std::string FileStorage::GetString(std::string_view key, std::string_view def) {
    const StorageValue* v = DataMap.Find(std::string(key));
    return v ? StorageValueToString(*v) : std::string(def);
}
float FileStorage::GetFloat(std::string_view key, float def) {
    const StorageValue* v = DataMap.Find(std::string(key));
    return v ? StorageValueToFloat(*v, def) : def;
}
bool FileStorage::GetBool(std::string_view key, bool def) {
    const StorageValue* v = DataMap.Find(std::string(key));
    return v ? StorageValueToBool(*v, def) : def;
}
// SetTime stores ticks as text, so they are parsed from text here. A Timestamp read from an
// xsd:long item works too, as GetString turns it into its ticks.
Timestamp FileStorage::GetTime(std::string_view key) { return ParseTicks(GetString(key, "0")); }

bool FileStorage::Put(std::string_view key, StorageValue value) {
    std::string k(key);
    bool existed = DataMap.Contains(k);
    DataMap.Set(k, std::move(value));
    return existed;
}
bool FileStorage::SetInt(std::string_view key, int32_t val) { return Put(key, val); }
bool FileStorage::SetString(std::string_view key, std::string_view val) { return Put(key, std::string(val)); }
bool FileStorage::SetFloat(std::string_view key, float val) { return Put(key, val); }
bool FileStorage::SetBool(std::string_view key, bool val) { return Put(key, val); }
void FileStorage::SetTime(std::string_view key, Timestamp time) { Put(key, TicksText(time)); }

// ---- TemporaryStorage ----

void TemporaryStorage::DeleteKey(std::string_view key) { _dynamicStorage.Erase(std::string(key)); }
void TemporaryStorage::DeleteAll() { _dynamicStorage.Clear(); }
bool TemporaryStorage::HasKey(std::string_view key) { return _dynamicStorage.Contains(std::string(key)); }

int32_t TemporaryStorage::GetInt(std::string_view key, int32_t def) {
    const StorageValue* v = _dynamicStorage.Find(std::string(key));
    return v ? StorageValueToInt(*v, def) : def;
}
std::string TemporaryStorage::GetString(std::string_view key, std::string_view def) {
    const StorageValue* v = _dynamicStorage.Find(std::string(key));
    return v ? StorageValueToString(*v) : std::string(def);
}
float TemporaryStorage::GetFloat(std::string_view key, float def) {
    const StorageValue* v = _dynamicStorage.Find(std::string(key));
    return v ? StorageValueToFloat(*v, def) : def;
}
bool TemporaryStorage::GetBool(std::string_view key, bool def) {
    const StorageValue* v = _dynamicStorage.Find(std::string(key));
    return v ? StorageValueToBool(*v, def) : def;
}
Timestamp TemporaryStorage::GetTime(std::string_view key) {
    const StorageValue* v = _dynamicStorage.Find(std::string(key));
    return v ? StorageValueToTime(*v) : Timestamp{};
}

// Returns true for a new key, or when kind or content differs. Replacing int 1 by bool true counts
// as a change, because variants holding different alternatives are unequal.
bool TemporaryStorage::Put(std::string_view key, StorageValue value) {
    std::string k(key);
    if (StorageValue* old = _dynamicStorage.Find(k)) {
        // Must be compared before the move below, which overwrites the old value.
        bool changed = *old != value;
        *old = std::move(value);
        return changed;
    }
    _dynamicStorage.Set(k, std::move(value));
    return true;
}
bool TemporaryStorage::SetInt(std::string_view key, int32_t val) { return Put(key, val); }
bool TemporaryStorage::SetString(std::string_view key, std::string_view val) { return Put(key, std::string(val)); }
bool TemporaryStorage::SetFloat(std::string_view key, float val) { return Put(key, val); }
bool TemporaryStorage::SetBool(std::string_view key, bool val) { return Put(key, val); }
void TemporaryStorage::SetTime(std::string_view key, Timestamp time) { Put(key, time); }

}  // namespace tf
