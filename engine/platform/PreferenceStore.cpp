// The preference store and its JSON file.
#include "engine/platform/PreferenceStore.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"

namespace eng {
namespace {

// The float's shortest decimal form as a double, so the file shows 0.1 and not 0.10000000149.
double shortestAsDouble(float v) {
    // std::to_chars without a precision gives the shortest text that reads back as the same float.
    // It writes no terminator, so one is added before strtod scans the buffer.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof(buf), v);
    *r.ptr = '\0';
    return std::strtod(buf, nullptr);
}

}  // namespace

PreferenceStore& PreferenceStore::instance() {
    static PreferenceStore store;
    return store;
}

void PreferenceStore::open(const std::string& folder, FileSystem* fs) {
    // Flush has to come first, because it writes values_ to the current path_ through the current
    // fs_, and all three are replaced below.
    if (open_ && dirty_) flush();
    values_.clear();
    dirty_ = false;
    fs_ = fs;
    path_ = FileSystem::join(folder, kFileName);
    open_ = true;
    load();
}

// Does not flush, so unsaved changes are gone unless flush() ran before. The next get or set
// reopens the store in DataFolder::path(), even if open() had named another folder.
void PreferenceStore::close() {
    values_.clear();
    path_.clear();
    fs_ = nullptr;
    open_ = false;
    dirty_ = false;
}

void PreferenceStore::ensureOpen() {
    if (!open_) open(DataFolder::path());
}

void PreferenceStore::load() {
    // A missing file is the normal first run, so the store stays empty and clean without a
    // warning.
    if (!fs().exists(path_)) return;
    std::string text;
    FileResult r = fs().readFile(path_, text, kMaxFileBytes);
    std::string problem;
    nlohmann::json doc;
    if (!r) {
        problem = r.error;
    } else {
        // Parse errors arrive as exceptions. They become a problem text here, so a broken file
        // ends in the same fallback as a failed read.
        try {
            doc = nlohmann::json::parse(text);
            if (!doc.is_object()) problem = "not a JSON object";
        } catch (const std::exception& e) {
            problem = e.what();
        }
    }
    if (!problem.empty()) {
        log::warning("PreferenceStore: Cannot read " + path_ + " (" + problem + "), starting empty.");
        // Keep the broken file for whoever wants to look at it; the next flush writes a good one.
        fs().rename(path_, path_ + ".broken");
        return;
    }
    for (auto& [key, v] : doc.items()) {
        if (v.is_number_integer()) {
            auto i = v.get<int64_t>();
            // Values outside int, such as 3000000000, skip the continue and reach the warning at
            // the end of the loop.
            if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) {
                values_[key] = static_cast<int>(i);
                continue;
            }
        } else if (v.is_number_float()) {
            double d = v.get<double>();
            // The bound lies halfway between the largest float and 2^128. Doubles below it round
            // to a finite float, while something like 1e39 is ignored.
            if (std::isfinite(d) && std::fabs(d) < 0x1.ffffffp127) {
                values_[key] = static_cast<float>(d);
                continue;
            }
        } else if (v.is_string()) {
            values_[key] = v.get<std::string>();
            continue;
        }
        log::warning("PreferenceStore: Ignoring \"" + key + "\" in " + path_ +
                     ": not an int, float or string.");
    }
}

void PreferenceStore::setInt(const std::string& key, int value) {
    ensureOpen();
    values_[key] = value;
    dirty_ = true;
}

void PreferenceStore::setFloat(const std::string& key, float value) {
    ensureOpen();
    // JSON cannot hold NaN or infinity. The key keeps its earlier value and the store is not
    // marked dirty.
    if (!std::isfinite(value)) {
        log::warning("PreferenceStore: Refusing a non-finite value for \"" + key + "\".");
        return;
    }
    values_[key] = value;
    dirty_ = true;
}

void PreferenceStore::setString(const std::string& key, const std::string& value) {
    ensureOpen();
    values_[key] = value;
    dirty_ = true;
}

int PreferenceStore::getInt(const std::string& key, int defaultValue) {
    ensureOpen();
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    return defaultValue;
}

float PreferenceStore::getFloat(const std::string& key, float defaultValue) {
    ensureOpen();
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    // A whole number typed into the file as 1 rather than 1.0 loads as an int, so it must still
    // work here. Ints beyond 2^24 may lose their last digits.
    if (auto* i = std::get_if<int>(&it->second)) return static_cast<float>(*i);
    return defaultValue;
}

std::string PreferenceStore::getString(const std::string& key, const std::string& defaultValue) {
    ensureOpen();
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return defaultValue;
}

bool PreferenceStore::hasKey(const std::string& key) {
    ensureOpen();
    return values_.count(key) > 0;
}

void PreferenceStore::deleteKey(const std::string& key) {
    ensureOpen();
    if (values_.erase(key) > 0) dirty_ = true;
}

void PreferenceStore::deleteAll() {
    ensureOpen();
    // Must be tested before the clear, or the deletion would never reach the file.
    if (!values_.empty()) dirty_ = true;
    values_.clear();
}

bool PreferenceStore::flush() {
    if (!open_ || !dirty_) return true;
    // dirty_ stays set here, so dirty() still reports the unsaved changes.
    if (DataFolder::readOnly()) return true;  // kept in memory for this run only
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    // The map iterates in key order and ordered_json keeps insertion order, so equal values always
    // give the same file.
    for (auto& [key, v] : values_) {
        if (auto* i = std::get_if<int>(&v))
            doc[key] = *i;
        else if (auto* f = std::get_if<float>(&v))
            doc[key] = shortestAsDouble(*f);
        else
            doc[key] = std::get<std::string>(v);
    }
    // The replace handler turns invalid UTF-8 in a string into the replacement character, where
    // the default handler would throw.
    std::string text = doc.dump(4, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    text += '\n';
    fs().createFolders(FileSystem::folderOf(path_));
    FileResult r = fs().writeFileAtomic(path_, text);
    if (!r) {
        log::error("PreferenceStore: Cannot write " + path_ + ": " + r.error);
        return false;
    }
    dirty_ = false;
    return true;
}

}  // namespace eng
