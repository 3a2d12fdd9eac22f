// A small TDS 7.4 server on 127.0.0.1 for tests of the FreeTDS path: it answers the pre-login and the
// login, keeps every login and batch it receives, and answers each batch with the tokens the test
// builds (result columns, rows, counts, server errors). One thread accepts, one serves each connection;
// the handler is set before clients connect.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace qv::testing {

// A column of a reply, by its SQL Server type.
struct TdsColumn {
    // VarChar holds Big5 (CP950) text under the collation Chinese_Taiwan_Stroke_CI_AS.
    enum class Kind { TinyInt, SmallInt, Int, BigInt, Real, Float, Money, Bit, DateTime, Decimal, NVarChar, VarChar };
    std::string name;
    Kind kind = Kind::Int;
    int precision = 18;  // Decimal
    int scale = 0;       // Decimal
    int length = 50;     // NVarChar and VarChar, in characters (bytes for VarChar)
    bool identity = false;
};

// A value of a row: nullptr for NULL; integers for the integer kinds, Bit, Money (times 10,000) and
// Decimal (unscaled); doubles for Real, Float and DateTime (a VB Date serial); UTF-8 text for NVarChar
// and VarChar (sent in CP950 for VarChar).
using TdsValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

// The token stream of one reply.
class TdsReply {
public:
    TdsReply& Columns(std::vector<TdsColumn> columns);
    TdsReply& Row(const std::vector<TdsValue>& values);
    // Where the columns of the last Columns come from, as a server in browse mode tells: the base
    // tables, then for each column the table (1-based; 0 for an expression), its name there when it
    // differs, and whether it is a key or hidden.
    struct ColumnOrigin {
        int table = 1;
        std::string base_name;
        bool key = false;
        bool hidden = false;
    };
    TdsReply& Origins(const std::vector<std::string>& tables, const std::vector<ColumnOrigin>& columns);
    // Ends one statement: `count` rows (nothing counted when negative).
    TdsReply& Done(std::int64_t count = -1);
    // A server error, as SQL Server sends it; a Done follows it in the reply.
    TdsReply& Error(int number, int severity, const std::string& message);
    // The time the statement takes before its reply; an attention within it stops the statement.
    TdsReply& Delay(std::chrono::milliseconds delay);
    std::chrono::milliseconds delay() const { return delay_; }
    // The bytes to send, each Done but the last marked as followed by more.
    std::string Finish() const;

private:
    std::chrono::milliseconds delay_{0};
    std::string bytes_;
    std::vector<std::size_t> done_positions_;
    std::vector<TdsColumn> columns_;
};

// What a client sent in its login.
struct TdsLogin {
    std::string host, user, password, application, server, library, language, database;
};

class TdsTestServer {
public:
    // Answers a batch, or a procedure call in the form Batches shows.
    using Handler = std::function<TdsReply(const std::string& sql)>;

    // Listens on an ephemeral port of 127.0.0.1; batches the handler does not know get a plain Done.
    explicit TdsTestServer(Handler handler);
    ~TdsTestServer();
    TdsTestServer(const TdsTestServer&) = delete;
    TdsTestServer& operator=(const TdsTestServer&) = delete;

    int port() const { return port_; }
    std::vector<TdsLogin> Logins() const;
    // Every batch received; every procedure call as "EXEC name @a=N'text', NULL" (its text parameters);
    // every transaction request as "BEGIN TRANSACTION", "COMMIT TRANSACTION" or "ROLLBACK TRANSACTION".
    std::vector<std::string> Batches() const;
    int Attentions() const;

private:
    void Accept();
    void Serve(int socket);
    void AnswerAttention(int socket);

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<TdsLogin> logins_;
    std::vector<std::string> batches_;
    int attentions_ = 0;
    std::vector<int> sockets_;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

}  // namespace qv::testing
