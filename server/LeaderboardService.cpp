/*
 * Turns three HTTP routes into calls on a score store and answers each with a JSON record. A
 * request is checked first, then, if it names a device, charged to that device's rate budget, and
 * only then run against the store inside a wrapper that turns exceptions into a 503. Successes and
 * failures leave through the same writer. Two server-wide handlers cover the error answers and
 * exceptions that the routes do not deal with themselves.
 */
#include "server/LeaderboardService.h"

#include <httplib.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "server/RequestChecks.h"

namespace lbserver {

namespace {

using nlohmann::ordered_json;

// By default dump throws on invalid UTF-8; the replace handler writes U+FFFD instead, so a badly
// encoded string cannot stop the answer.
void answer(httplib::Response& res, int status, const ordered_json& body) {
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
}

void fail(httplib::Response& res, int status, const std::string& error) {
    answer(res, status, ordered_json{{"ok", false}, {"error", error}});
}

const char* errorForStatus(int status) {
    switch (status) {
        case 400:
            return "bad_request";
        case 404:
            return "unknown_request";
        case 405:
            return "method_not_allowed";
        case 413:
            return "body_too_large";
        case 429:
            return "rate_limited";
        case 503:
            return "storage_unavailable";
        default:
            // Statuses without a case fall back by class: 502 gives server_error, 414 gives
            // bad_request.
            return status >= 500 ? "server_error" : "bad_request";
    }
}

// Runs a storage call; a failing store answers 503 and is logged, the server keeps going.
template <class F>
void guarded(httplib::Response& res, F&& f) {
    // The callbacks also build their answer in here, so a std::exception from that step is
    // reported as a storage failure too; other thrown types pass through.
    try {
        f();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "taxi-leaderboard: storage error: %s\n", e.what());
        fail(res, 503, "storage_unavailable");
    }
}

}  // namespace

LeaderboardService::LeaderboardService(ScoreStore& store, const ServiceSettings& settings)
    : store_(store), settings_(settings), limiter_(settings.ratePerSecond, settings.rateBurst) {}

// The routes capture this and the service holds the store by reference, so both must outlive the
// server's use of the routes.
void LeaderboardService::install(httplib::Server& server) {
    server.set_payload_max_length(settings_.maxBodyBytes);

    server.Post("/submit", [this](const httplib::Request& req, httplib::Response& res) {
        auto parsed = parseSubmit(req.body);
        if (auto* e = std::get_if<CheckError>(&parsed)) return fail(res, 400, e->error);
        const SubmitRequest& s = std::get<SubmitRequest>(parsed);
        // Charged after the checks, so a malformed request costs no token and its id gets no
        // bucket.
        if (!limiter_.allow(s.deviceId)) return fail(res, 429, "rate_limited");
        guarded(res, [&] {
            // The answer carries the row the store returns, not the values that were sent.
            SubmitOutcome o = store_.submit(s.deviceId, s.score, s.name, s.level);
            answer(res, 200,
                   ordered_json{{"ok", true},
                                {"updated", o.updated},
                                {"score", o.stored.score},
                                {"name", o.stored.name},
                                {"level", o.stored.level}});
        });
    });

    server.Get("/leaderboard/top", [this](const httplib::Request& req, httplib::Response& res) {
        auto limit = parseLimit(req.has_param("limit") ? req.get_param_value("limit") : std::string());
        // No device is named in this request, so there is no budget to charge it to.
        if (auto* e = std::get_if<CheckError>(&limit)) return fail(res, 400, e->error);
        guarded(res, [&] {
            ordered_json rows = ordered_json::array();
            for (const RankedScore& r : store_.top(std::get<int>(limit)))
                rows.push_back(ordered_json{
                    {"rank", r.rank}, {"name", r.row.name}, {"level", r.row.level}, {"score", r.row.score}});
            answer(res, 200, ordered_json{{"ok", true}, {"leaderboard", std::move(rows)}});
        });
    });

    server.Get("/leaderboard/rank", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string id = req.has_param("deviceId") ? req.get_param_value("deviceId") : std::string();
        if (!validDeviceId(id)) return fail(res, 400, "invalid_device_id");
        if (!limiter_.allow(id)) return fail(res, 429, "rate_limited");
        guarded(res, [&] {
            std::optional<RankedScore> r = store_.rank(id);
            if (!r) return fail(res, 200, "not_found");
            answer(res, 200,
                   ordered_json{{"ok", true},
                                {"rank", r->rank},
                                {"name", r->row.name},
                                {"level", r->row.level},
                                {"score", r->row.score}});
        });
    });

    // Answers the library makes itself (unknown path, body past the limit) still carry a record.
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // A route that failed has already written its own, more exact error; only an empty body is
        // filled in from the status.
        if (res.body.empty()) fail(res, res.status, errorForStatus(res.status));
    });
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        fail(res, 500, "server_error");
    });
}

}  // namespace lbserver
