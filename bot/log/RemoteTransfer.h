#pragma once
// The transfers of a remote log, with libcurl: whether the log is there, where its end is, and the
// bytes after an offset. Runs on the remote log's own thread, one request at a time. It keeps one
// libcurl handle, so the connection to the host stays open from one poll to the next and is
// opened again when it dropped.

#include <atomic>
#include <cstdint>
#include <string>

namespace quorvane {

struct RemoteRequest {
    enum class Kind {
        Check,  // is the log there
        Start,  // where its end is now, and the byte before it
        Read,   // what follows offset, at most kLogReadStep bytes
    };
    Kind kind = Kind::Check;
    std::uint64_t id = 0;
    // cod_logfile as written, password included.
    std::string address;
    // SFTP: the host keys met so far, and the user's private key (offered when the file exists).
    std::string knownHostsPath;
    std::string keyPath;
    std::int64_t offset = 0;
    // Read: the last bytes of the log before offset. They are fetched again with the new bytes;
    // when the host's differ, another file has taken the log's place.
    std::string tail;
};

enum class RemoteFailure {
    None,
    NotFound,       // the host answers that the log is not there
    Refused,        // the host answered and refused: login, certificate, changed host key
    NoAnswer,       // the host could not be reached, did not answer in time, or hung up
    RangesIgnored,  // the server sends the whole log instead of the part asked for
    NotContinuing,  // the host sent other bytes than the part asked for: elsewhere, or more
    Cancelled,      // a newer request made this one pointless
};

struct RemoteAnswer {
    std::uint64_t id = 0;
    RemoteFailure failure = RemoteFailure::None;
    // The host's or the library's own words, without the password.
    std::string error;
    // Start: the start position. Read: the offset after the bytes.
    std::int64_t size = 0;
    // Start: the byte before the start position (none at 0). Read: the new bytes.
    std::string bytes;
    // Read: the log shrank or another file took its place; bytes are all that it holds.
    bool fromStart = false;
    // SFTP: the host key met for the first time and recorded, as type and fingerprint.
    std::string recordedHostKey;
    // Bytes of the log received, and connections to the host opened (FTP's data connections not
    // counted), for this request.
    std::int64_t bytesTransferred = 0;
    std::int64_t connections = 0;
};

class RemoteTransfer {
  public:
    // A request whose id lies below cancelBelow is abandoned as soon as the library lets it go.
    explicit RemoteTransfer(const std::atomic<std::uint64_t>& cancelBelow);
    ~RemoteTransfer();
    RemoteTransfer(const RemoteTransfer&) = delete;
    RemoteTransfer& operator=(const RemoteTransfer&) = delete;

    RemoteAnswer Run(const RemoteRequest& request);

    // What the transfers of one request share with libcurl's callbacks.
    struct Exchange;

  private:
    // The log's size, or -1 after a failure (in answer).
    std::int64_t SizeOf(Exchange& exchange, RemoteAnswer& answer);
    // The log's bytes from first to last (both included, or fewer where the log ends sooner);
    // false after a failure (in answer). beyondEnd is set when the log no longer reaches first.
    bool Fetch(Exchange& exchange, std::int64_t first, std::int64_t last, std::string& bytes,
               bool& beyondEnd, RemoteAnswer& answer);
    void Read(Exchange& exchange, RemoteAnswer& answer);
    // Sets the options of one transfer and runs it; the library's result code. A size query when
    // last < first.
    int Perform(Exchange& exchange, std::int64_t first, std::int64_t last);
    void Fail(Exchange& exchange, int code, RemoteAnswer& answer);
    // Bytes that cannot be the log's continuation: reported, not taken.
    static void NotContinuing(RemoteAnswer& answer);

    const std::atomic<std::uint64_t>& cancelBelow_;
    void* curl_;  // the libcurl handle; its header stays out of the bot's other files
};

}  // namespace quorvane
