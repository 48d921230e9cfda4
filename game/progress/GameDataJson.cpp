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

std::string typeName(const json& v) { return v.type_name(); }

// Takes the record's members one by one: a member of the wrong type or out of range keeps its
// fresh value and is noted, so one bad value never costs the rest of the player's progress.
class MemberReader {
public:
    explicit MemberReader(GameDataJson::Report& report) : report_(report) {}

    // Reads obj[key] into out; true when the value was taken.
    bool integer(const json& obj, const char* key, int32_t& out, const std::string& where,
                 int64_t min = INT32_MIN, int64_t max = INT32_MAX) {
        const json* v = member(obj, key);
        if (!v) return false;
        std::string at = where + key;
        int64_t i = 0;
        if (v->is_number_unsigned()) {
            uint64_t u = v->get<uint64_t>();
            if (u > static_cast<uint64_t>(INT64_MAX)) return skip(at, "number out of range");
            i = static_cast<int64_t>(u);
        } else if (v->is_number_integer()) {
            i = v->get<int64_t>();
        } else if (v->is_number_float()) {
            double d = v->get<double>();
            if (!std::isfinite(d) || d < static_cast<double>(min) || d > static_cast<double>(max))
                return skip(at, "number out of range");
            if (d != std::floor(d)) return skip(at, "expected an integer, got " + v->dump());
            i = static_cast<int64_t>(d);
        } else {
            return skip(at, "expected an integer, got " + typeName(*v));
        }
        if (i < min || i > max) return skip(at, "number out of range");
        out = static_cast<int32_t>(i);
        return taken(where);
    }

    bool number(const json& obj, const char* key, float& out, const std::string& where) {
        const json* v = member(obj, key);
        if (!v) return false;
        std::optional<float> f = toFloat(*v, where + key);
        if (!f) return false;
        out = *f;
        return taken(where);
    }

    bool boolean(const json& obj, const char* key, bool& out, const std::string& where) {
        const json* v = member(obj, key);
        if (!v) return false;
        if (!v->is_boolean()) return skip(where + key, "expected true or false, got " + typeName(*v));
        out = v->get<bool>();
        return taken(where);
    }

    bool string(const json& obj, const char* key, std::string& out, const std::string& where) {
        const json* v = member(obj, key);
        if (!v) return false;
        if (!v->is_string()) return skip(where + key, "expected a string, got " + typeName(*v));
        out = v->get<std::string>();
        return taken(where);
    }

    // The array or object at obj[key], or null (missing, null, or of the wrong kind: noted).
    const json* container(const json& obj, const char* key, const std::string& where, bool array) {
        const json* v = member(obj, key);
        if (!v) return nullptr;
        if (array ? v->is_array() : v->is_object()) return v;
        skip(where + key,
             std::string(array ? "expected an array" : "expected an object") + ", got " + typeName(*v));
        return nullptr;
    }

    std::optional<float> toFloat(const json& v, const std::string& at) {
        if (!v.is_number()) {
            skip(at, "expected a number, got " + typeName(v));
            return std::nullopt;
        }
        double d = v.get<double>();
        if (!std::isfinite(d) || !(std::fabs(d) < kFloatLimit)) {
            skip(at, "number out of range");
            return std::nullopt;
        }
        return static_cast<float>(d);
    }

    bool skip(const std::string& at, const std::string& what) {
        report_.warnings.push_back(at + ": " + what);
        return false;
    }
    // Counts a member of the record itself (nested blocks count once, through their owner).
    bool taken(const std::string& where) {
        if (where.empty()) ++report_.membersTaken;
        return true;
    }

private:
    static const json* member(const json& obj, const char* key) {
        auto it = obj.find(key);
        if (it == obj.end() || it->is_null()) return nullptr;
        return &*it;
    }

    GameDataJson::Report& report_;
};

std::optional<MissionEntry> readMission(MemberReader& r, const json& v, const std::string& at) {
    if (!v.is_object()) {
        r.skip(at, "expected an object, got " + typeName(v));
        return std::nullopt;
    }
    MissionEntry m;
    std::string w = at + ".";
    int32_t type = static_cast<int32_t>(m.type);
    r.integer(v, "type", type, w);
    // A mission of no known kind means nothing to count: it is dropped (the daily missions draw a
    // replacement) rather than turned into some other kind.
    if (type < static_cast<int32_t>(MissionType::DeliverPassengers) ||
        type > static_cast<int32_t>(MissionType::DriveDistance)) {
        r.skip(w + "type", "number out of range; mission dropped");
        return std::nullopt;
    }
    m.type = static_cast<MissionType>(type);
    r.string(v, "title", m.title, w);
    r.string(v, "description", m.description, w);
    r.integer(v, "targetValue", m.targetValue, w);
    r.integer(v, "currentValue", m.currentValue, w);
    r.boolean(v, "isCompleted", m.isCompleted, w);
    r.boolean(v, "rewardClaimed", m.rewardClaimed, w);
    r.integer(v, "rewardCoins", m.rewardCoins, w);
    r.integer(v, "rewardXP", m.rewardXP, w);
    return m;
}

void readCars(MemberReader& r, const json& doc, GameData& d) {
    const json* cars = r.container(doc, "purchasedCars", "", true);
    if (!cars) return;
    d.purchasedCars.clear();
    for (size_t i = 0; i < cars->size(); ++i) {
        const json& c = (*cars)[i];
        if (c.is_string())
            d.purchasedCars.push_back(c.get<std::string>());
        else
            r.skip("purchasedCars[" + std::to_string(i) + "]", "expected a string, got " + typeName(c));
    }
    r.taken("");
}

void readPosition(MemberReader& r, const json& doc, GameData& d) {
    const json* pos = r.container(doc, "lastCheckpointPosition", "", true);
    if (!pos) return;
    // The three coordinates only mean something together: one bad one keeps the fresh position.
    std::vector<float> p;
    for (size_t i = 0; i < pos->size(); ++i) {
        std::optional<float> f = r.toFloat((*pos)[i], "lastCheckpointPosition[" + std::to_string(i) + "]");
        if (!f) return;
        p.push_back(*f);
    }
    d.lastCheckpointPosition = std::move(p);
    r.taken("");
}

void readDailyMissions(MemberReader& r, const json& doc, GameData& d) {
    const json* dm = r.container(doc, "dailyMissions", "", false);
    if (!dm) return;
    bool any = false;
    if (const json* ms = r.container(*dm, "missions", "dailyMissions.", true)) {
        for (size_t i = 0; i < ms->size(); ++i)
            if (auto m = readMission(r, (*ms)[i], "dailyMissions.missions[" + std::to_string(i) + "]"))
                d.dailyMissions.missions.push_back(std::move(*m));
        any = true;
    }
    any |= r.string(*dm, "lastResetDate", d.dailyMissions.lastResetDate, "dailyMissions.");
    if (any) r.taken("");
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

std::optional<GameData> GameDataJson::Read(std::string_view text, Report* report) {
    Report local;
    Report& rep = report ? *report : local;
    rep = Report{};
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
    if (!doc.is_object()) throw Error("save: expected a JSON object, got " + typeName(doc));

    GameData d;
    MemberReader r(rep);
    const std::string w;
    r.string(doc, "playerName", d.playerName, w);
    r.boolean(doc, "hasSetPlayerName", d.hasSetPlayerName, w);
    r.integer(doc, "coins", d.coins, w);
    r.integer(doc, "totalCoinsEarned", d.totalCoinsEarned, w);
    r.integer(doc, "passengersDelivered", d.passengersDelivered, w);
    r.integer(doc, "totalPassengersEver", d.totalPassengersEver, w);
    r.integer(doc, "policeEscapes", d.policeEscapes, w);
    r.integer(doc, "totalPoliceEscapes", d.totalPoliceEscapes, w);
    r.integer(doc, "currentXP", d.currentXP, w);
    // Levels start at 1; a lower one (only an edit makes one) would send the level-up loop round
    // for billions of turns.
    r.integer(doc, "playerLevel", d.playerLevel, w, 1);
    r.integer(doc, "totalXPEarned", d.totalXPEarned, w);
    readCars(r, doc, d);
    r.string(doc, "selectedCar", d.selectedCar, w);
    r.integer(doc, "currentMission", d.currentMission, w);
    r.integer(doc, "completedMissions", d.completedMissions, w);
    r.integer(doc, "highestMission", d.highestMission, w);
    r.number(doc, "bestTime", d.bestTime, w);
    r.integer(doc, "highestPassengerStreak", d.highestPassengerStreak, w);
    r.number(doc, "totalDistanceDriven", d.totalDistanceDriven, w);
    r.number(doc, "totalPlayTime", d.totalPlayTime, w);
    r.number(doc, "musicVolume", d.musicVolume, w);
    r.number(doc, "sfxVolume", d.sfxVolume, w);
    r.boolean(doc, "musicEnabled", d.musicEnabled, w);
    r.boolean(doc, "sfxEnabled", d.sfxEnabled, w);
    r.integer(doc, "qualityLevel", d.qualityLevel, w);
    r.boolean(doc, "isMobile", d.isMobile, w);
    r.string(doc, "lastCheckpointScene", d.lastCheckpointScene, w);
    readPosition(r, doc, d);
    r.string(doc, "lastSaveTime", d.lastSaveTime, w);
    r.string(doc, "firstPlayTime", d.firstPlayTime, w);
    r.integer(doc, "carsStolen", d.carsStolen, w);
    r.string(doc, "lastSpinTime", d.lastSpinTime, w);
    r.integer(doc, "dailyLoginStreak", d.dailyLoginStreak, w);
    r.string(doc, "lastLoginRewardDate", d.lastLoginRewardDate, w);
    r.boolean(doc, "todayLoginClaimed", d.todayLoginClaimed, w);
    readDailyMissions(r, doc, d);
    for (std::string& warning : rep.warnings) warning = ValidUtf8(warning);
    return d;
}

}  // namespace taxi
