// Writing save.json by hand (so its bytes never depend on a library's layout) and reading it by key.
#include "game/progress/GameDataJson.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace taxi {
namespace {

using nlohmann::json;

// --------------------------------------------------------------------------- writing

class Writer {
public:
    std::string out;

    void open(char bracket) {
        out += bracket;
        ++depth_;
        first_ = true;
    }
    void close(char bracket, bool empty) {
        --depth_;
        if (!empty) newline();
        out += bracket;
        first_ = false;
    }
    void key(const char* k) {
        item();
        appendString(k);
        out += ": ";
    }
    // Starts an array element or object member on its own line.
    void item() {
        if (!first_) out += ',';
        newline();
        first_ = false;
    }
    void value(int32_t v) { out += std::to_string(v); }
    void value(bool v) { out += v ? "true" : "false"; }
    void value(const std::string& s) { appendString(s); }
    void value(float v, const char* what) {
        if (!std::isfinite(v)) {
            eng::log::warning(std::string("GameData: ") + what + " is not a finite number; written as 0.");
            v = 0.0f;
        }
        out += floatText(v);
    }
    // The float's shortest round-trip digits, laid out as JSON pretty printers lay out numbers:
    // plain with a fraction part from 1e-4 up to 1e15 ("0.1", "100000.0"), else "1.5e+20".
    static std::string floatText(float v) {
        if (v == 0.0f) return std::signbit(v) ? "-0.0" : "0.0";
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::scientific);
        std::string sci(buf, r.ptr);  // "-1.2345e+05"
        std::string sign;
        if (sci[0] == '-') {
            sign = "-";
            sci.erase(0, 1);
        }
        size_t e = sci.find('e');
        int exp10 = std::stoi(sci.substr(e + 1));
        std::string digits;
        for (size_t i = 0; i < e; ++i)
            if (sci[i] != '.') digits += sci[i];
        const int len = static_cast<int>(digits.size());
        const int point = exp10 + 1;  // digits before the decimal point
        std::string text;
        if (point > 15 || point <= -4) {
            text =
                digits.substr(0, 1) + (len > 1 ? "." + digits.substr(1) : "") + "e" + (exp10 < 0 ? "-" : "+");
            int a = exp10 < 0 ? -exp10 : exp10;
            text += (a < 10 ? "0" : "") + std::to_string(a);
        } else if (point >= len) {
            text = digits + std::string(static_cast<size_t>(point - len), '0') + ".0";
        } else if (point > 0) {
            text = digits.substr(0, static_cast<size_t>(point)) + "." +
                   digits.substr(static_cast<size_t>(point));
        } else {
            text = "0." + std::string(static_cast<size_t>(-point), '0') + digits;
        }
        return sign + text;
    }
    void member(const char* k, int32_t v) {
        key(k);
        value(v);
    }
    void member(const char* k, bool v) {
        key(k);
        value(v);
    }
    void member(const char* k, const std::string& v) {
        key(k);
        value(v);
    }
    void member(const char* k, float v) {
        key(k);
        value(v, k);
    }

private:
    void newline() {
        out += '\n';
        out.append(static_cast<size_t>(depth_) * 4, ' ');
    }
    void appendString(std::string_view raw) {
        std::string s = GameDataJson::ValidUtf8(raw);
        out += '"';
        for (unsigned char c : s) {
            switch (c) {
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case '\b':
                    out += "\\b";
                    break;
                case '\f':
                    out += "\\f";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                default:
                    if (c < 0x20) {
                        static const char* hex = "0123456789abcdef";
                        out += "\\u00";
                        out += hex[c >> 4];
                        out += hex[c & 15];
                    } else {
                        out += static_cast<char>(c);
                    }
            }
        }
        out += '"';
    }
    int depth_ = 0;
    bool first_ = true;
};

// --------------------------------------------------------------------------- reading

constexpr int kMaxDepth = 16;  // a record nests 4 deep; anything far deeper is not ours
// Doubles below this round to a finite float (FLT_MAX plus half its last place).
constexpr double kFloatLimit = 0x1.ffffffp127;

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw GameDataJson::Error(where + ": " + what);
}

std::string typeName(const json& v) { return v.type_name(); }

void readInt(const json& obj, const char* key, int32_t& out, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return;
    const json& v = *it;
    std::string at = where + key;
    if (v.is_number_integer()) {
        if (v.is_number_unsigned()) {
            auto u = v.get<uint64_t>();
            if (u > static_cast<uint64_t>(INT32_MAX)) fail(at, "number out of range");
            out = static_cast<int32_t>(u);
            return;
        }
        auto i = v.get<int64_t>();
        if (i < INT32_MIN || i > INT32_MAX) fail(at, "number out of range");
        out = static_cast<int32_t>(i);
        return;
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        if (!std::isfinite(d) || d < INT32_MIN || d > INT32_MAX) fail(at, "number out of range");
        if (d != std::floor(d)) fail(at, "expected an integer, got " + v.dump());
        out = static_cast<int32_t>(d);
        return;
    }
    fail(at, "expected an integer, got " + typeName(v));
}

float toFloat(const json& v, const std::string& at) {
    if (!v.is_number()) fail(at, "expected a number, got " + typeName(v));
    double d = v.get<double>();
    if (!std::isfinite(d) || !(std::fabs(d) < kFloatLimit)) fail(at, "number out of range");
    return static_cast<float>(d);
}

void readFloat(const json& obj, const char* key, float& out, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return;
    out = toFloat(*it, where + key);
}

void readBool(const json& obj, const char* key, bool& out, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return;
    if (!it->is_boolean()) fail(where + key, "expected true or false, got " + typeName(*it));
    out = it->get<bool>();
}

void readString(const json& obj, const char* key, std::string& out, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return;
    if (!it->is_string()) fail(where + key, "expected a string, got " + typeName(*it));
    out = it->get<std::string>();
}

const json* arrayMember(const json& obj, const char* key, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return nullptr;
    if (!it->is_array()) fail(where + key, "expected an array, got " + typeName(*it));
    return &*it;
}

MissionEntry readMission(const json& v, const std::string& at) {
    if (!v.is_object()) fail(at, "expected an object, got " + typeName(v));
    MissionEntry m;
    std::string w = at + ".";
    int32_t type = static_cast<int32_t>(m.type);
    readInt(v, "type", type, w);
    m.type = static_cast<MissionType>(type);
    readString(v, "title", m.title, w);
    readString(v, "description", m.description, w);
    readInt(v, "targetValue", m.targetValue, w);
    readInt(v, "currentValue", m.currentValue, w);
    readBool(v, "isCompleted", m.isCompleted, w);
    readBool(v, "rewardClaimed", m.rewardClaimed, w);
    readInt(v, "rewardCoins", m.rewardCoins, w);
    readInt(v, "rewardXP", m.rewardXP, w);
    return m;
}

bool blank(std::string_view text) {
    // A leading byte-order mark counts as nothing.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
    return true;
}

}  // namespace

std::string GameDataJson::ValidUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t len = 0;
        unsigned cp = 0;
        unsigned min = 0;
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4, cp = c & 0x07, min = 0x10000;
        }
        bool ok = len > 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (ok) {
            out.append(s.substr(i, len));
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

std::string GameDataJson::Write(const GameData& d) {
    Writer w;
    w.open('{');
    w.member("playerName", d.playerName);
    w.member("hasSetPlayerName", d.hasSetPlayerName);
    w.member("coins", d.coins);
    w.member("totalCoinsEarned", d.totalCoinsEarned);
    w.member("passengersDelivered", d.passengersDelivered);
    w.member("totalPassengersEver", d.totalPassengersEver);
    w.member("policeEscapes", d.policeEscapes);
    w.member("totalPoliceEscapes", d.totalPoliceEscapes);
    w.member("currentXP", d.currentXP);
    w.member("playerLevel", d.playerLevel);
    w.member("totalXPEarned", d.totalXPEarned);
    w.key("purchasedCars");
    w.open('[');
    for (const std::string& car : d.purchasedCars) {
        w.item();
        w.value(car);
    }
    w.close(']', d.purchasedCars.empty());
    w.member("selectedCar", d.selectedCar);
    w.member("currentMission", d.currentMission);
    w.member("completedMissions", d.completedMissions);
    w.member("highestMission", d.highestMission);
    w.member("bestTime", d.bestTime);
    w.member("highestPassengerStreak", d.highestPassengerStreak);
    w.member("totalDistanceDriven", d.totalDistanceDriven);
    w.member("totalPlayTime", d.totalPlayTime);
    w.member("musicVolume", d.musicVolume);
    w.member("sfxVolume", d.sfxVolume);
    w.member("musicEnabled", d.musicEnabled);
    w.member("sfxEnabled", d.sfxEnabled);
    w.member("qualityLevel", d.qualityLevel);
    w.member("isMobile", d.isMobile);
    w.member("lastCheckpointScene", d.lastCheckpointScene);
    w.key("lastCheckpointPosition");
    w.open('[');
    for (float f : d.lastCheckpointPosition) {
        w.item();
        w.value(f, "lastCheckpointPosition");
    }
    w.close(']', d.lastCheckpointPosition.empty());
    w.member("lastSaveTime", d.lastSaveTime);
    w.member("firstPlayTime", d.firstPlayTime);
    w.member("carsStolen", d.carsStolen);
    w.member("lastSpinTime", d.lastSpinTime);
    w.member("dailyLoginStreak", d.dailyLoginStreak);
    w.member("lastLoginRewardDate", d.lastLoginRewardDate);
    w.member("todayLoginClaimed", d.todayLoginClaimed);
    w.key("dailyMissions");
    w.open('{');
    w.key("missions");
    w.open('[');
    for (const MissionEntry& m : d.dailyMissions.missions) {
        w.item();
        w.open('{');
        w.member("type", static_cast<int32_t>(m.type));
        w.member("title", m.title);
        w.member("description", m.description);
        w.member("targetValue", m.targetValue);
        w.member("currentValue", m.currentValue);
        w.member("isCompleted", m.isCompleted);
        w.member("rewardClaimed", m.rewardClaimed);
        w.member("rewardCoins", m.rewardCoins);
        w.member("rewardXP", m.rewardXP);
        w.close('}', false);
    }
    w.close(']', d.dailyMissions.missions.empty());
    w.member("lastResetDate", d.dailyMissions.lastResetDate);
    w.close('}', false);
    w.close('}', false);
    return std::move(w.out);
}

std::optional<GameData> GameDataJson::Read(std::string_view text) {
    if (blank(text)) return std::nullopt;
    json doc;
    try {
        auto depthGuard = [](int depth, json::parse_event_t event, json&) {
            if (depth > kMaxDepth &&
                (event == json::parse_event_t::object_start || event == json::parse_event_t::array_start))
                throw Error("nesting deeper than " + std::to_string(kMaxDepth) + " levels");
            return true;
        };
        doc = json::parse(text.begin(), text.end(), depthGuard);
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(ValidUtf8(e.what()));
    }
    if (doc.is_null()) return std::nullopt;
    if (!doc.is_object()) fail("save", "expected a JSON object, got " + typeName(doc));

    GameData d;
    const std::string w;
    readString(doc, "playerName", d.playerName, w);
    readBool(doc, "hasSetPlayerName", d.hasSetPlayerName, w);
    readInt(doc, "coins", d.coins, w);
    readInt(doc, "totalCoinsEarned", d.totalCoinsEarned, w);
    readInt(doc, "passengersDelivered", d.passengersDelivered, w);
    readInt(doc, "totalPassengersEver", d.totalPassengersEver, w);
    readInt(doc, "policeEscapes", d.policeEscapes, w);
    readInt(doc, "totalPoliceEscapes", d.totalPoliceEscapes, w);
    readInt(doc, "currentXP", d.currentXP, w);
    readInt(doc, "playerLevel", d.playerLevel, w);
    readInt(doc, "totalXPEarned", d.totalXPEarned, w);
    if (const json* cars = arrayMember(doc, "purchasedCars", w)) {
        d.purchasedCars.clear();
        for (size_t i = 0; i < cars->size(); ++i) {
            const json& c = (*cars)[i];
            if (!c.is_string())
                fail("purchasedCars[" + std::to_string(i) + "]", "expected a string, got " + typeName(c));
            d.purchasedCars.push_back(c.get<std::string>());
        }
    }
    readString(doc, "selectedCar", d.selectedCar, w);
    readInt(doc, "currentMission", d.currentMission, w);
    readInt(doc, "completedMissions", d.completedMissions, w);
    readInt(doc, "highestMission", d.highestMission, w);
    readFloat(doc, "bestTime", d.bestTime, w);
    readInt(doc, "highestPassengerStreak", d.highestPassengerStreak, w);
    readFloat(doc, "totalDistanceDriven", d.totalDistanceDriven, w);
    readFloat(doc, "totalPlayTime", d.totalPlayTime, w);
    readFloat(doc, "musicVolume", d.musicVolume, w);
    readFloat(doc, "sfxVolume", d.sfxVolume, w);
    readBool(doc, "musicEnabled", d.musicEnabled, w);
    readBool(doc, "sfxEnabled", d.sfxEnabled, w);
    readInt(doc, "qualityLevel", d.qualityLevel, w);
    readBool(doc, "isMobile", d.isMobile, w);
    readString(doc, "lastCheckpointScene", d.lastCheckpointScene, w);
    if (const json* pos = arrayMember(doc, "lastCheckpointPosition", w)) {
        d.lastCheckpointPosition.clear();
        for (size_t i = 0; i < pos->size(); ++i)
            d.lastCheckpointPosition.push_back(
                toFloat((*pos)[i], "lastCheckpointPosition[" + std::to_string(i) + "]"));
    }
    readString(doc, "lastSaveTime", d.lastSaveTime, w);
    readString(doc, "firstPlayTime", d.firstPlayTime, w);
    readInt(doc, "carsStolen", d.carsStolen, w);
    readString(doc, "lastSpinTime", d.lastSpinTime, w);
    readInt(doc, "dailyLoginStreak", d.dailyLoginStreak, w);
    readString(doc, "lastLoginRewardDate", d.lastLoginRewardDate, w);
    readBool(doc, "todayLoginClaimed", d.todayLoginClaimed, w);
    auto dm = doc.find("dailyMissions");
    if (dm != doc.end() && !dm->is_null()) {
        if (!dm->is_object()) fail("dailyMissions", "expected an object, got " + typeName(*dm));
        if (const json* ms = arrayMember(*dm, "missions", "dailyMissions.")) {
            for (size_t i = 0; i < ms->size(); ++i)
                d.dailyMissions.missions.push_back(
                    readMission((*ms)[i], "dailyMissions.missions[" + std::to_string(i) + "]"));
        }
        readString(*dm, "lastResetDate", d.dailyMissions.lastResetDate, "dailyMissions.");
    }
    return d;
}

}  // namespace taxi
