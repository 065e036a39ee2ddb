#include "bot/log/RemoteTransfer.h"

#include <curl/curl.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "bot/log/KnownHosts.h"
#include "bot/log/ReadLimits.h"
#include "bot/log/RemoteLogAddress.h"

namespace quorvane {
namespace {

// A dead host answers no connection attempt; give up on it well before the start's wait ends.
constexpr long kConnectTimeoutSeconds = 10;
// A host that stops sending in the middle of a transfer has hung up.
constexpr long kStallSeconds = 20;

// What a size query may bring as a body before it is stopped.
constexpr std::int64_t kSizeQueryText = 64 * 1024;

// Shorter passwords would garble the texts they are taken out of; no host repeats them anyway.
constexpr std::size_t kShortestMaskedPassword = 4;

void InitialiseLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsHttp(RemoteProtocol protocol) {
    return protocol == RemoteProtocol::Http || protocol == RemoteProtocol::Https;
}

bool IsFtp(RemoteProtocol protocol) {
    return protocol == RemoteProtocol::Ftp || protocol == RemoteProtocol::Ftps;
}

std::string TrimLineEnd(std::string line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    return line;
}

// The key's type and its fingerprint as OpenSSH shows it (SHA256:, base64 without padding), so
// an admin can compare it with what the host publishes.
std::string Fingerprint(const std::string& key) {
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromStdString(key), QCryptographicHash::Sha256)
            .toBase64(QByteArray::OmitTrailingEquals);
    return KeyTypeOf(key) + " SHA256:" + hash.toStdString();
}

// The host's name and port in the address's host part: "name", "name:port", "[v6]" or "[v6]:port".
std::pair<std::string, int> NameAndPort(const std::string& host) {
    const std::size_t close = host.rfind(']');
    const std::size_t colon = host.rfind(':');
    int port = 22;
    std::string name = host;
    if (colon != std::string::npos && (close == std::string::npos || colon > close)) {
        port = std::atoi(host.c_str() + colon + 1);
        name = host.substr(0, colon);
    }
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') {
        name = name.substr(1, name.size() - 2);
    }
    return {name, port};
}

}  // namespace

struct RemoteTransfer::Exchange {
    Exchange(const RemoteRequest& request, RemoteLogAddress address,
             const std::atomic<std::uint64_t>& cancelBelow, CURL* curl)
        : request(request), address(std::move(address)), cancelBelow(cancelBelow), curl(curl) {}

    const RemoteRequest& request;
    RemoteLogAddress address;
    const std::atomic<std::uint64_t>& cancelBelow;
    CURL* curl;
    char errorText[CURL_ERROR_SIZE] = {};
    // The body of the current transfer, where it was asked to start, and how long it may be.
    std::string body;
    std::int64_t offset = 0;
    std::int64_t limit = 0;
    bool rangesIgnored = false;
    // The body went past what was asked, and the transfer was stopped there: of a part asked
    // for with an end (overran), or at the asked end of a transfer asked for without one (cut).
    bool overran = false;
    bool cut = false;
    // The host's last reply line: an FTP reply or an HTTP status line.
    std::string lastReply;
    // HTTP: the Content-Range header's value.
    std::string contentRange;
    std::string recordedHostKey;
    std::string changedHostKey;
    // A new host key could not be written down, so it was not trusted.
    bool unrecordedHostKey = false;
};

namespace {

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& exchange = *static_cast<RemoteTransfer::Exchange*>(user);
    if (exchange.body.empty() && exchange.offset > 0 && IsHttp(exchange.address.protocol)) {
        long status = 0;
        curl_easy_getinfo(exchange.curl, CURLINFO_RESPONSE_CODE, &status);
        if (status == 200) {
            // The whole log is coming instead of its end: stop before it all arrives.
            exchange.rangesIgnored = true;
            return 0;
        }
    }
    const std::size_t room = static_cast<std::size_t>(exchange.limit) - exchange.body.size();
    if (size * count > room) {
        if (IsFtp(exchange.address.protocol)) {
            // FTP is asked from an offset on (see Perform): what lies past the asked part is left
            // for the next read.
            exchange.body.append(data, room);
            exchange.cut = true;
        } else {
            exchange.overran = true;
        }
        return 0;
    }
    exchange.body.append(data, size * count);
    return size * count;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& exchange = *static_cast<RemoteTransfer::Exchange*>(user);
    std::string line = TrimLineEnd(std::string(data, size * count));
    const bool http = IsHttp(exchange.address.protocol);
    constexpr std::string_view kContentRange = "content-range:";
    if (http && line.size() > kContentRange.size() &&
        QByteArray::fromStdString(line.substr(0, kContentRange.size())).toLower() ==
            kContentRange.data()) {
        exchange.contentRange =
            QByteArray::fromStdString(line.substr(kContentRange.size())).trimmed().toStdString();
    }
    if (!line.empty() && (!http || line.rfind("HTTP/", 0) == 0)) {
        if (http) {
            // A new response: a range named by an earlier one is not this one's.
            exchange.contentRange.clear();
        }
        exchange.lastReply = std::move(line);
    }
    return size * count;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto& exchange = *static_cast<RemoteTransfer::Exchange*>(user);
    return exchange.request.id < exchange.cancelBelow.load() ? 1 : 0;
}

// First use of a host records its key; a key that differs from the records, of its type or
// another, is refused until the admin removes the record, since it may be another machine posing
// as the host.
int OnHostKey(void* user, int, const char* data, std::size_t length) {
    auto& exchange = *static_cast<RemoteTransfer::Exchange*>(user);
    const std::string key(data, length);
    const auto [host, port] = NameAndPort(exchange.address.host);
    const std::string name = KnownHostName(host, port);
    const std::string& file = exchange.request.knownHostsPath;
    switch (CheckKnownHost(file, name, key)) {
        case HostKeyMatch::Known:
            return CURLKHMATCH_OK;
        case HostKeyMatch::Unknown:
            if (!AddKnownHost(file, name, key)) {
                exchange.unrecordedHostKey = true;
                return CURLKHMATCH_MISMATCH;
            }
            exchange.recordedHostKey = Fingerprint(key);
            return CURLKHMATCH_OK;
        case HostKeyMatch::Changed:
            break;
    }
    exchange.changedHostKey = Fingerprint(key);
    return CURLKHMATCH_MISMATCH;
}

std::string WithoutPassword(std::string text, const std::string& password) {
    if (password.size() < kShortestMaskedPassword) {
        return text;
    }
    for (std::size_t at = text.find(password); at != std::string::npos;
         at = text.find(password, at)) {
        text.replace(at, password.size(), "***");
    }
    return text;
}

}  // namespace

RemoteTransfer::RemoteTransfer(const std::atomic<std::uint64_t>& cancelBelow)
    : cancelBelow_(cancelBelow) {
    InitialiseLibraryOnce();
    curl_ = curl_easy_init();
}

RemoteTransfer::~RemoteTransfer() {
    curl_easy_cleanup(static_cast<CURL*>(curl_));
}

RemoteAnswer RemoteTransfer::Run(const RemoteRequest& request) {
    RemoteAnswer answer;
    answer.id = request.id;
    const std::optional<RemoteLogAddress> address = ParseRemoteLogAddress(request.address);
    if (!address || curl_ == nullptr) {
        answer.failure = RemoteFailure::Refused;
        answer.error = "not an address the bot can read a log from";
        return answer;
    }
    Exchange exchange{request, *address, cancelBelow_, static_cast<CURL*>(curl_)};
    switch (request.kind) {
        case RemoteRequest::Kind::Check:
            answer.size = SizeOf(exchange, answer);
            break;
        case RemoteRequest::Kind::Start: {
            const std::int64_t size = SizeOf(exchange, answer);
            bool beyondEnd = false;
            std::string before;
            if (size > 0 && Fetch(exchange, size - 1, size - 1, before, beyondEnd, answer)) {
                answer.bytes = before.substr(0, 1);
            }
            answer.size = size;
            break;
        }
        case RemoteRequest::Kind::Read:
            Read(exchange, answer);
            break;
    }
    if (!exchange.recordedHostKey.empty()) {
        answer.recordedHostKey = exchange.recordedHostKey;
    }
    answer.error = WithoutPassword(answer.error, address->password);
    return answer;
}

void RemoteTransfer::Read(Exchange& exchange, RemoteAnswer& answer) {
    const RemoteRequest& request = exchange.request;
    const std::int64_t size = SizeOf(exchange, answer);
    answer.size = request.offset;
    if (size < 0 || size == request.offset) {
        return;
    }
    bool beyondEnd = size < request.offset;
    if (!beyondEnd) {
        const auto overlap = static_cast<std::int64_t>(request.tail.size());
        const std::int64_t first = request.offset - overlap;
        std::string bytes;
        const bool fetched =
            Fetch(exchange, first, std::min(size, request.offset + kLogReadStep) - 1, bytes,
                  beyondEnd, answer);
        if (!fetched && !beyondEnd) {
            return;
        }
        if (fetched && bytes.size() < request.tail.size()) {
            // Too short to tell whether the log was replaced: nothing to go on, nothing taken.
            NotContinuing(answer);
            return;
        }
        if (fetched && bytes.compare(0, request.tail.size(), request.tail) == 0) {
            answer.bytes = bytes.substr(request.tail.size());
            answer.size = request.offset + static_cast<std::int64_t>(answer.bytes.size());
            return;
        }
    }
    // Truncated, or another file in the log's place: all of it is new.
    answer.fromStart = true;
    answer.size = 0;
    std::string bytes;
    if (size == 0) {
        return;
    }
    if (Fetch(exchange, 0, std::min(size, kLogReadStep) - 1, bytes, beyondEnd, answer)) {
        answer.size = static_cast<std::int64_t>(bytes.size());
        answer.bytes = std::move(bytes);
    }
}

std::int64_t RemoteTransfer::SizeOf(Exchange& exchange, RemoteAnswer& answer) {
    const int code = Perform(exchange, 0, -1);
    // Every request begins here, so this counts the logins; FTP's data connections are not.
    long opened = 0;
    curl_easy_getinfo(exchange.curl, CURLINFO_NUM_CONNECTS, &opened);
    answer.connections += opened;
    if (code != CURLE_OK) {
        Fail(exchange, code, answer);
        return -1;
    }
    long status = 0;
    curl_easy_getinfo(exchange.curl, CURLINFO_RESPONSE_CODE, &status);
    if (IsHttp(exchange.address.protocol) && (status < 200 || status > 299)) {
        Fail(exchange, CURLE_HTTP_RETURNED_ERROR, answer);
        return -1;
    }
    curl_off_t size = -1;
    curl_easy_getinfo(exchange.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
    if (size < 0) {
        answer.failure = RemoteFailure::Refused;
        answer.error = "the host does not tell the log's size";
        return -1;
    }
    return static_cast<std::int64_t>(size);
}

bool RemoteTransfer::Fetch(Exchange& exchange, std::int64_t first, std::int64_t last,
                           std::string& bytes, bool& beyondEnd, RemoteAnswer& answer) {
    const int code = Perform(exchange, first, last);
    curl_off_t received = 0;
    curl_easy_getinfo(exchange.curl, CURLINFO_SIZE_DOWNLOAD_T, &received);
    answer.bytesTransferred += static_cast<std::int64_t>(received);
    long status = 0;
    curl_easy_getinfo(exchange.curl, CURLINFO_RESPONSE_CODE, &status);
    const bool http = IsHttp(exchange.address.protocol);
    // The log shrank between the size query and the read: the caller reads it from its start.
    if (code == CURLE_BAD_DOWNLOAD_RESUME || (http && status == 416)) {
        beyondEnd = true;
        return first == 0;
    }
    if (exchange.rangesIgnored) {
        answer.failure = RemoteFailure::RangesIgnored;
        answer.error = "the server at " + exchange.address.host +
                       " sends the whole log instead of its new end (it ignores byte ranges)";
        return false;
    }
    if (exchange.overran) {
        NotContinuing(answer);
        return false;
    }
    if (code != CURLE_OK && !(exchange.cut && code == CURLE_WRITE_ERROR)) {
        Fail(exchange, code, answer);
        return false;
    }
    if (http && status != 206 && !(status == 200 && first == 0)) {
        Fail(exchange, CURLE_HTTP_RETURNED_ERROR, answer);
        return false;
    }
    // A part of the log that starts elsewhere than asked would be taken for new bytes.
    if (http && status == 206 &&
        exchange.contentRange.rfind("bytes " + std::to_string(first) + "-", 0) != 0) {
        NotContinuing(answer);
        return false;
    }
    bytes = std::move(exchange.body);
    return true;
}

int RemoteTransfer::Perform(Exchange& exchange, std::int64_t first, std::int64_t last) {
    CURL* curl = exchange.curl;
    // A reset keeps the open connection; every option of the previous transfer goes.
    curl_easy_reset(curl);
    exchange.body.clear();
    exchange.offset = first;
    // A size query gets no body, but FTP's comes as a few lines of text.
    exchange.limit = last < first ? kSizeQueryText : last - first + 1;
    exchange.rangesIgnored = false;
    exchange.overran = false;
    exchange.cut = false;
    exchange.lastReply.clear();
    exchange.contentRange.clear();
    exchange.errorText[0] = '\0';
    const RemoteLogAddress& address = exchange.address;
    curl_easy_setopt(curl, CURLOPT_URL, address.transferUrl.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, exchange.errorText);
    // Signals cannot time out a name look-up on a thread of its own.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, kStallSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &exchange);
#ifdef _WIN32
    // Certificates are checked against the system's store, as on Debian against its bundle.
    curl_easy_setopt(curl, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
#endif
    if (IsFtp(address.protocol)) {
        // One command per step instead of a change of folder for every part of the path.
        curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
        if (address.protocol == RemoteProtocol::Ftps) {
            curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        }
    }
    if (address.protocol == RemoteProtocol::Sftp) {
        // The host keys are checked here rather than by the library, which records them without
        // their port and, offered a key of another type than the recorded one, fails to agree on
        // one instead of telling a changed key.
        curl_easy_setopt(curl, CURLOPT_SSH_HOSTKEYFUNCTION, OnHostKey);
        curl_easy_setopt(curl, CURLOPT_SSH_HOSTKEYDATA, &exchange);
        long methods = CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD;
        std::error_code ignored;
        if (!exchange.request.keyPath.empty() &&
            std::filesystem::exists(exchange.request.keyPath, ignored)) {
            methods |= CURLSSH_AUTH_PUBLICKEY;
            curl_easy_setopt(curl, CURLOPT_SSH_PRIVATE_KEYFILE, exchange.request.keyPath.c_str());
            curl_easy_setopt(curl, CURLOPT_KEYPASSWD, address.password.c_str());
        }
        curl_easy_setopt(curl, CURLOPT_SSH_AUTH_TYPES, methods);
    }
    // FTP servers end a transfer only at the file's end; one stopped before it costs the control
    // connection, so FTP asks from first on and the body is cut at last instead.
    const std::string range =
        std::to_string(first) + "-" + (IsFtp(address.protocol) ? "" : std::to_string(last));
    if (last < first) {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_RANGE, range.c_str());
    }
    return curl_easy_perform(curl);
}

void RemoteTransfer::NotContinuing(RemoteAnswer& answer) {
    answer.failure = RemoteFailure::NotContinuing;
    answer.error = "the host sent bytes that do not continue the log";
}

void RemoteTransfer::Fail(Exchange& exchange, int code, RemoteAnswer& answer) {
    const auto result = static_cast<CURLcode>(code);
    const bool http = IsHttp(exchange.address.protocol);
    long status = 0;
    curl_easy_getinfo(exchange.curl, CURLINFO_RESPONSE_CODE, &status);
    std::string text =
        exchange.errorText[0] != '\0' ? exchange.errorText : curl_easy_strerror(result);
    if (http && result == CURLE_HTTP_RETURNED_ERROR) {
        text = "the host answered " +
               (exchange.lastReply.empty() ? std::to_string(status) : exchange.lastReply);
    } else if (result == CURLE_PEER_FAILED_VERIFICATION && exchange.changedHostKey.empty()) {
        text = "the certificate of " + exchange.address.host + " is not trusted (" + text +
               "); the log is not read from it";
    } else if (!exchange.lastReply.empty() &&
               (exchange.lastReply[0] == '4' || exchange.lastReply[0] == '5') &&
               text.find(exchange.lastReply) == std::string::npos) {
        // The FTP server's own reply says more than the library's summary of it.
        text += " (" + exchange.lastReply + ")";
    }
    if (exchange.unrecordedHostKey) {
        text = "the host key of " + exchange.address.host + " could not be recorded in " +
               std::filesystem::path(exchange.request.knownHostsPath).filename().string() +
               "; the log is not read from it";
    }
    if (!exchange.changedHostKey.empty()) {
        // Named by the file alone: it lies beside settings.txt, whose folder the admin knows.
        text = "the host key of " + exchange.address.host + " has changed, it is now " +
               exchange.changedHostKey +
               "; the log is not read from it until its line is removed from " +
               std::filesystem::path(exchange.request.knownHostsPath).filename().string();
    }
    answer.error = text;
    if (exchange.request.id < exchange.cancelBelow.load()) {
        answer.failure = RemoteFailure::Cancelled;
        return;
    }
    if (http && result == CURLE_HTTP_RETURNED_ERROR) {
        answer.failure = status == 404 || status == 410 ? RemoteFailure::NotFound
                         : status >= 500                ? RemoteFailure::NoAnswer
                                                        : RemoteFailure::Refused;
        return;
    }
    switch (result) {
        case CURLE_REMOTE_FILE_NOT_FOUND:
            answer.failure = RemoteFailure::NotFound;
            break;
        case CURLE_FTP_COULDNT_USE_REST:
            answer.failure = RemoteFailure::RangesIgnored;
            break;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
        case CURLE_LOGIN_DENIED:
        case CURLE_REMOTE_ACCESS_DENIED:
        case CURLE_AUTH_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_USE_SSL_FAILED:
        case CURLE_SSL_CERTPROBLEM:
            answer.failure = RemoteFailure::Refused;
            break;
        default:
            answer.failure = RemoteFailure::NoAnswer;
            break;
    }
}

}  // namespace quorvane
