/*
 * Stands in for the network in offline runs and encodes text for URL queries. A request is only
 * queued when sent and stays pending until the next poll ends it as a connection error, so callers
 * see the failure later, not inside send.
 */
#include "engine/platform/HttpClient.h"

namespace eng {

std::shared_ptr<HttpTransfer> OfflineHttpClient::send(const HttpRequest&) {
    auto t = std::make_shared<HttpTransfer>();
    pending_.push_back(t);
    return t;
}

void OfflineHttpClient::abort(const std::shared_ptr<HttpTransfer>& transfer) {
    std::erase(pending_, transfer);
    // A transfer that has already ended keeps its outcome.
    if (!transfer->done()) transfer->outcome = HttpOutcome::Aborted;
}

void OfflineHttpClient::poll() {
    for (auto& t : pending_) {
        t->outcome = HttpOutcome::ConnectionError;
        t->error = "offline";
    }
    pending_.clear();
}

}  // namespace eng

namespace eng {

std::string formEncode(std::string_view text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that bytes above 0x7F give valid indices into kHex: "é" is the bytes C3 A9 and
    // becomes "%C3%A9".
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '*') {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

}  // namespace eng
