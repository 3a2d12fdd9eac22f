// The runtime side of the T-SQL interpreter: tsql::Session over one SQLite connection of the embedded
// engine (statements, catalogue, transactions, identity values).
// One session per engine connection, used from one thread at a time.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/sqlite/kept_readings.h"
#include "platform/sqlite/object_catalog.h"
#include "platform/sqlite/sqlite_connection.h"
#include "platform/tsql/session.h"
#include "platform/tsql/translation_cache.h"

namespace qv::sqlite {

class EmbeddedSession final : public tsql::Session {
public:
    explicit EmbeddedSession(SqliteConnection& connection) : connection_(connection), catalog_(connection) {}

    std::string MainDatabase() const override;
    bool HasDatabase(std::string_view database) override;
    tsql::FoundObject FindObject(std::string_view database, std::string_view name) override;
    std::vector<std::string> IndexLeads(const tsql::TableSchema& table) override;
    std::optional<std::string> ObjectListTable(const tsql::TableSchema& object) override;
    bool MayListName(const std::string& database, std::string_view name) override;
    bool SurelyListsName(const std::string& database, std::string_view name) override;
    ado::ResultSet Execute(const std::string& sql, const std::vector<vb::Variant>& params,
                           const std::vector<ado::ColumnInfo>* columns) override;
    std::shared_ptr<const ado::ResultSet> KeptAnswer(const std::string& sql, const std::vector<vb::Variant>& params,
                                                     const std::vector<ado::ColumnInfo>& columns) override;
    long FillMadeTable(const tsql::TableSchema& table, const std::string& column_list, const std::string& query,
                       const std::vector<vb::Variant>& params) override;
    void CreateTable(const tsql::TableSchema& schema) override;
    std::string CreateTableToFill(const tsql::TableSchema& schema) override;
    void AddPrimaryKey(std::string_view database, std::string_view table, std::string_view key_name,
                       const std::vector<tsql::KeyColumn>& columns) override;
    void CreateIndex(std::string_view database, std::string_view table, std::string_view index,
                     const std::vector<tsql::KeyColumn>& columns, bool unique) override;
    void CreateView(std::string_view database, std::string_view name, std::string_view definition,
                    std::string_view emitted_select, const std::vector<tsql::TableColumn>& columns) override;
    bool EmptyTableMadeAs(const tsql::TableSchema& schema) override;
    void DropObject(std::string_view database, std::string_view name, tsql::ObjectKind kind,
                    std::string_view table) override;
    void SetIdentityInsert(std::string_view database, std::string_view table, bool on) override;
    bool IdentityInsert(std::string_view database, std::string_view table) const override;
    void ResetIdentity(std::string_view database, std::string_view table, std::int64_t seed,
                       std::int64_t increment) override;
    vb::Variant LastIdentity() override;
    void BeginTransaction(std::string_view name = {}) override;
    void CommitTransaction() override;
    void RollbackTransaction() override;
    bool InTransaction() const override;
    int TransactionCount() const override;
    void SaveTransaction(std::string_view name) override;
    void RollbackTransaction(std::string_view name) override;
    std::shared_ptr<const tsql::HeldRows> HoldRows(const std::vector<std::string>& tables) override;
    void RestoreRows(const tsql::HeldRows& held) override;
    std::vector<std::string> IdentityInsertTables() const override;
    std::string ObjectsStamp(const tsql::Lookups& lookups) override;
    tsql::Lookups TakeLookups() override;
    void BeginSnapshot() override;
    void EndSnapshot() override;
    void PauseSnapshot() override;
    void BeginLookupsOnly() override { connection_.HoldVersionsForLookups(); }
    void EndLookupsOnly() override { connection_.ReleaseVersionsForLookups(); }

    // The translations of the batches this connection ran, kept across its clients.
    tsql::TranslationCache& Translations() { return translations_; }
    friend class KeepingReadings;

    // For the connection's next client: default options, no IDENTITY_INSERT, no identity value, and the
    // IDENTITY columns read again.
    void StartAfresh();
    // Ends the snapshot however many BeginSnapshot calls are still open (their client has gone).
    void EndAllSnapshots();

private:
    // Writes `rows` by the one statement `insert` ("INSERT INTO table (columns) ") followed by their
    // values, each bound as SQLite gave it, into a table without an IDENTITY column or key; answers how many.
    long InsertRows(const std::string& insert, const KeptRows& rows);

    SqliteConnection& connection_;
    ObjectCatalog catalog_;
    KeptReadings kept_readings_;
    bool keep_readings_ = false;
    bool hand_over_answers_ = false;  // KeptAnswer answers (a KeepingReadings for a shared answer lives)
    int transaction_depth_ = 0;
    std::string transaction_name_;               // the outermost BEGIN TRANSACTION's name
    std::vector<std::string> savepoints_;        // SAVE TRANSACTION names in order (SQLite's "save 1", "save 2" ...)
    std::set<std::string> identity_insert_;      // "schema\ntable" in lower case
    std::set<std::string> databases_looked_up_;  // by FindObject and HasDatabase, as the connection names them
    std::set<std::string> names_looked_up_;      // by FindObject
    decltype(tsql::Lookups::objects) objects_answered_;            // by FindObject
    decltype(tsql::Lookups::known_databases) databases_answered_;  // by HasDatabase
    int snapshot_depth_ = 0;                                       // BeginSnapshot calls not yet ended
    bool in_snapshot_ = false;  // an open snapshot began a read transaction that has not ended
    // The tables FindObject found, and the names it found nothing under, by "database\nname" as asked, each
    // with the stamp of its database and name when it was read (SqliteConnection::ObjectsStamp).
    struct KeptTable {
        std::string stamp;
        tsql::FoundObject schema;  // nothing: no object of that name
    };
    std::unordered_map<std::string, KeptTable> tables_kept_;
    void KeepTable(std::string key, KeptTable kept);
    // The table kept under `key` while its stamp is `stamp`; null when none is.
    const KeptTable* KeptStill(const std::string& key, const std::string& stamp) const;
    std::unordered_set<std::string> not_tables_;  // names FindObject last found to be a view or system object
    // FindObject's answer for `name` in the known database `database`: a table kept while its stamp is
    // unchanged, otherwise what the catalogue holds now.
    tsql::FoundObject KeptOrFound(const std::string& database, std::string_view asked_database, std::string_view name);
    // Of each file whose objects a translation read: a number that moves only when the file's objects may have
    // changed under other connections, and the data version and file state it was last seen at (a commit of
    // another connection that left the state as it was, rows written alone, keeps the number).
    struct ObjectsEpoch {
        std::int64_t data_version = 0;
        std::string state;  // the file and its state (ObjectsFileState); empty when it could not be told
        std::uint64_t number = 0;
    };
    std::unordered_map<std::string, ObjectsEpoch> epochs_;  // by canonical database name
    std::uint64_t epochs_begun_ = 0;
    // The number of the objects epoch of the file of `database` now.
    std::uint64_t ObjectsEpochOf(const std::string& database);
    tsql::TranslationCache translations_;
};

// While it lives, the rows of each read-only statement its session runs are kept and answered again while
// what they were read from is unchanged (see KeptReadings): for the batches of ado::Provider::ExecuteKept.
// With `hand_over`, a client's answer found kept is handed over as it is kept (EmbeddedSession::KeptAnswer):
// for ado::Provider::ReadKept.
class KeepingReadings {
public:
    explicit KeepingReadings(EmbeddedSession& session, bool hand_over = false) : session_(session) {
        session_.keep_readings_ = true;
        session_.hand_over_answers_ = hand_over;
    }
    ~KeepingReadings() {
        session_.keep_readings_ = false;
        session_.hand_over_answers_ = false;
    }
    KeepingReadings(const KeepingReadings&) = delete;
    KeepingReadings& operator=(const KeepingReadings&) = delete;

private:
    EmbeddedSession& session_;
};

}  // namespace qv::sqlite
