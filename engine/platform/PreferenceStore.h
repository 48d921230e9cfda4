// The preference store: named integers, floats and strings that outlive the run (volumes, chosen
// car, device id). Kept as "prefs.json" in the data folder, written whole and atomically by flush();
// a broken file is logged, set aside as "prefs.json.broken" and the store starts empty.
//   auto& prefs = eng::PreferenceStore::instance();
//   prefs.setFloat("MusicVolume", 0.5f);   float v = prefs.getFloat("MusicVolume", 1.0f);
//   prefs.flush();   // the app flushes when it is paused and when it quits
// Reading a key stored with another type gives the default, except that getFloat reads integers.
#pragma once

#include <map>
#include <string>
#include <variant>

#include "engine/platform/FileSystem.h"

namespace eng {

class PreferenceStore {
public:
    // The process-wide store. Opens the data folder's file on first use unless open() ran.
    static PreferenceStore& instance();

    PreferenceStore() = default;
    // Loads folder/prefs.json (unsaved values of a previously open file are flushed first).
    // fs: null for the real disk.
    void open(const std::string& folder, FileSystem* fs = nullptr);
    // Drops everything in memory and forgets the file (tests).
    void close();
    bool isOpen() const { return open_; }
    const std::string& filePath() const { return path_; }

    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);  // non-finite values are refused (logged)
    void setString(const std::string& key, const std::string& value);
    int getInt(const std::string& key, int defaultValue = 0);
    float getFloat(const std::string& key, float defaultValue = 0.0f);
    std::string getString(const std::string& key, const std::string& defaultValue = "");
    bool hasKey(const std::string& key);
    void deleteKey(const std::string& key);
    void deleteAll();

    // Writes the file when something changed; false (logged) when the write failed, in which case
    // the values stay in memory and the next flush tries again.
    bool flush();
    bool dirty() const { return dirty_; }

    static constexpr const char* kFileName = "prefs.json";
    static constexpr uint64_t kMaxFileBytes = 1u << 20;

private:
    using Value = std::variant<int, float, std::string>;
    void ensureOpen();
    void load();
    FileSystem& fs() { return fs_ ? *fs_ : FileSystem::real(); }

    std::map<std::string, Value> values_;
    std::string path_;
    FileSystem* fs_ = nullptr;
    bool open_ = false;
    bool dirty_ = false;
};

}  // namespace eng
