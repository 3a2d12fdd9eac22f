// The recordset a client receives: fully fetched rows of Variants with their field descriptions,
// scrollable, filterable, editable and disconnectable, as the ADO Recordset it stands for. A recordset and
// its clones belong to one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qvlink/errors.h"
#include "qvlink/variant.h"

namespace qv::ado {

// ADO DataTypeEnum numbers of the field types the system sees.
enum DataType : int {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBoolean = 11,
    adUnsignedTinyInt = 17,
    adBigInt = 20,
    adBinary = 128,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adDBTimeStamp = 135,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adVarBinary = 204,
    adLongVarBinary = 205,
};

enum CursorType : int { adOpenForwardOnly = 0, adOpenKeyset = 1, adOpenDynamic = 2, adOpenStatic = 3 };
enum LockType : int {
    adLockReadOnly = 1,
    adLockPessimistic = 2,
    adLockOptimistic = 3,
    adLockBatchOptimistic = 4,
};
enum ObjectState : int { adStateClosed = 0, adStateOpen = 1 };
enum CommandType : int { adCmdText = 1 };
enum CursorLocation : int { adUseServer = 2, adUseClient = 3 };
enum EditMode : int { adEditNone = 0, adEditInProgress = 1, adEditAdd = 2, adEditDelete = 4 };
enum SearchDirection : int { adSearchBackward = -1, adSearchForward = 1 };
enum BookmarkStart : int { adBookmarkCurrent = 0, adBookmarkFirst = 1, adBookmarkLast = 2 };
inline constexpr long adGetRowsRest = -1;

// An error raised by a connection, a recordset or a stream: ADO's error number and description. The
// description of a failed statement is the engine's own text ("Invalid object name 'x'.").
struct Error : vb::Error {
    using vb::Error::Error;
};

// One result column as the engine describes it.
struct ColumnInfo {
    std::string name;
    int type = adVarWChar;
    long defined_size = 0;  // characters for text, bytes for numbers
    int precision = 0;      // decimal(p, s)
    int scale = 0;
    std::string base_database;  // the database of the base table when it is not the connection's own
    std::string base_table;     // the table the column is read straight from; empty for an expression
    std::string base_column;    // its name in that table
    bool key = false;           // part of the base table's primary key
    bool identity = false;      // an IDENTITY column
    bool nullable = true;
    friend bool operator==(const ColumnInfo&, const ColumnInfo&) = default;
};

class Connection;
using ConnectionPtr = std::shared_ptr<Connection>;
class Recordset;
using RecordsetPtr = std::shared_ptr<Recordset>;
struct RecordsetRows;

// One field of a recordset: its description, and its value in the recordset's current row.
class Field {
public:
    Field(Recordset* owner, int index) : owner_(owner), index_(index) {}

    const std::string& Name() const;
    int Type() const;
    long DefinedSize() const;
    int Precision() const;
    int NumericScale() const;
    const ColumnInfo& Info() const;
    // The value in the current row; error 3021 when there is no current row.
    const vb::Variant& Value() const;
    // Changes the value in the current row (converted to the field's type); the row enters edit mode.
    void SetValue(const vb::Variant& value);
    // The value as last read from or written to the database.
    vb::Variant OriginalValue() const;

private:
    Recordset* owner_;
    int index_;
};

// The fields of a recordset, by position (0-based) or by name (ignoring case; the first of equal names).
class Fields {
public:
    explicit Fields(Recordset* owner) : owner_(owner) {}
    long Count() const;
    Field operator()(long index) const;
    Field operator()(std::string_view name) const;
    Field Item(long index) const { return (*this)(index); }
    Field Item(std::string_view name) const { return (*this)(name); }

private:
    Recordset* owner_;
};

class Recordset : public vb::Object {
public:
    Recordset();
    ~Recordset() override;
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Runs `source` on `connection` and keeps its first result. A statement without rows leaves the
    // recordset closed; the other results wait for NextRecordset.
    void Open(std::string_view source, const ConnectionPtr& connection, int cursor_type = adOpenForwardOnly,
              int lock_type = adLockReadOnly, int options = adCmdText);
    int State() const;
    void Cancel();
    void Close();

    ConnectionPtr ActiveConnection() const;
    // An empty pointer disconnects the recordset; its rows and pending changes stay.
    void SetActiveConnection(ConnectionPtr connection);
    int CursorType() const { return cursor_type_; }
    int LockType() const { return lock_type_; }
    const std::string& Source() const { return source_; }

    // EOF and BOF of ADO (EOF itself is a macro of the C library).
    bool Eof() const;
    bool Bof() const;
    // Rows visible through the current filter (deleted rows excluded).
    long RecordCount() const;
    // 1-based position of the current row; -2 before the first (BOF), -3 after the last (EOF), -1 when
    // the current row was deleted.
    long AbsolutePosition() const;
    void SetAbsolutePosition(long position);
    void MoveFirst();
    void MoveNext();
    void MovePrevious();
    void MoveLast();
    void Move(long rows);

    ado::Fields Fields() { return ado::Fields(this); }
    ado::Field Fields(long index) { return ado::Fields(this)(index); }
    ado::Field Fields(std::string_view name) { return ado::Fields(this)(name); }
    // Index of the first field called `name` (ignoring case), or -1.
    int FieldIndex(std::string_view name) const;

    // Editing: AddNew starts a new row; field changes put the row in edit mode; Update ends the edit and,
    // unless the lock type is batch optimistic or the recordset is disconnected, writes the row to the
    // base table at once. UpdateBatch writes every pending change.
    int EditMode() const { return edit_mode_; }
    void AddNew();
    void Update();
    void CancelUpdate();
    void Delete();
    void UpdateBatch();

    // Filter criteria ("[a] = 'x' AND b > 3", LIKE with * or %, "= null", "<> null"); "" or 0 clears it.
    const std::string& Filter() const { return filter_; }
    void SetFilter(std::string_view criteria);
    void SetFilter(int none);
    // Moves to the first row at or after the current one (skipping `skip_records`) meeting `criteria`
    // (one comparison); leaves the recordset at EOF (BOF backwards) when none does.
    void Find(std::string_view criteria, long skip_records = 0, int direction = adSearchForward);

    // Rows from the current one on: result[field][row]. Moves past the rows read. Error 3021 at EOF.
    std::vector<std::vector<vb::Variant>> GetRows(long rows = adGetRowsRest);
    // Rows from the `start` row on (current, first or last), only the named fields, in the order given.
    std::vector<std::vector<vb::Variant>> GetRows(long rows, int start, const std::vector<std::string>& fields);
    // The next result of the batch that produced this recordset, or none when there is no further one.
    RecordsetPtr NextRecordset();
    // A second cursor over the same rows: changes made through one are seen through the other.
    RecordsetPtr Clone();

private:
    friend class Field;
    friend class ado::Fields;
    friend struct RecordsetAccess;  // the connection hands results in through it

    void RequireOpen() const;
    void RequireCurrent() const;
    std::size_t CurrentRow() const;
    void RequireUpdatable() const;
    void RebuildView();
    std::size_t VisibleCount() const;
    std::size_t VisibleRow(std::size_t position) const;
    void FinishEditBeforeMove();
    void WriteRow(std::size_t row);
    void SetFieldValue(int index, const vb::Variant& value);
    void DropNewRow();

    std::shared_ptr<RecordsetRows> rows_;           // shared with clones
    std::optional<std::vector<std::size_t>> view_;  // visible rows when filtered or rows deleted
    long position_ = 0;                             // index into the visible rows; -1 BOF, size EOF
    bool on_deleted_row_ = false;                   // the current row was deleted: position_ is the next one
    long position_before_add_ = 0;                  // where CancelUpdate of an AddNew returns to
    std::vector<vb::Variant> edit_backup_;          // the row as it was before the edit in progress
    ConnectionPtr connection_;
    std::string source_;
    std::string filter_;
    int cursor_type_ = adOpenForwardOnly;
    int lock_type_ = adLockReadOnly;
    int edit_mode_ = adEditNone;
    bool open_ = false;
};

}  // namespace qv::ado
