// Recordset: opening, fields, moving, Filter, Find, GetRows, NextRecordset and Clone over rows fetched
// in full. Changing rows is in recordset_edit.cpp. One thread at a time.
#include "qvlink/recordset.h"

#include "platform/ado/ado_errors.h"
#include "platform/ado/connection.h"
#include "platform/ado/criteria.h"
#include "platform/ado/recordset_rows.h"
#include "platform/vb/ascii.h"

namespace qv::ado {

// ---- Field and Fields ----

const ColumnInfo& Field::Info() const {
    // A field holds no data of its own, just its owner and a column index, so every call looks at
    // the columns the owner holds at that moment.
    return owner_->rows_->columns[index_];
}
const std::string& Field::Name() const {
    return Info().name;
}
int Field::Type() const {
    return Info().type;
}
long Field::DefinedSize() const {
    return Info().defined_size;
}
int Field::Precision() const {
    return Info().precision;
}
int Field::NumericScale() const {
    return Info().scale;
}

const vb::Variant& Field::Value() const {
    // The check has to come first: CurrentRow turns position_ into a row number without testing
    // its range.
    owner_->RequireCurrent();
    return owner_->rows_->rows[owner_->CurrentRow()][index_];
}

void Field::SetValue(const vb::Variant& value) {
    owner_->SetFieldValue(index_, value);
}

vb::Variant Field::OriginalValue() const {
    owner_->RequireCurrent();
    return owner_->rows_->Original(owner_->CurrentRow())[index_];
}

long Fields::Count() const {
    owner_->RequireOpen();
    return long(owner_->rows_->columns.size());
}

Field Fields::operator()(long index) const {
    // Indexes start at 0, so with three columns 0 to 2 are accepted and 3 raises. Count also
    // raises when the recordset is closed.
    if (index < 0 || index >= Count()) Raise(kErrItemNotFound);
    return Field(owner_, int(index));
}

Field Fields::operator()(std::string_view name) const {
    owner_->RequireOpen();
    // Where several columns share the name, this is the first of them.
    const int index = owner_->FieldIndex(name);
    if (index < 0) Raise(kErrItemNotFound);
    return Field(owner_, index);
}

// ---- Recordset ----

Recordset::Recordset() = default;
Recordset::~Recordset() = default;

void RecordsetAccess::Attach(Recordset& recordset, ResultSet first, std::vector<ResultSet> rest,
                             ConnectionPtr connection, std::string source, int cursor_type, int lock_type) {
    // A fresh RecordsetRows is made instead of refilling the old one, because clones may still
    // share the old one and must keep seeing their rows.
    auto rows = std::make_shared<RecordsetRows>();
    rows->columns = std::move(first.columns);
    rows->rows = std::move(first.rows);
    rows->pending = std::move(rest);
    recordset.rows_ = std::move(rows);
    // A statement that returned no rowset leaves the recordset closed, yet rows_ is set, so
    // NextRecordset can still reach the pending results.
    recordset.open_ = first.has_rows;
    recordset.connection_ = std::move(connection);
    recordset.source_ = std::move(source);
    recordset.cursor_type_ = cursor_type;
    recordset.lock_type_ = lock_type;
    recordset.view_.reset();
    recordset.filter_.clear();
    // With no rows, position 0 is both Bof and Eof; otherwise it is the first row.
    recordset.position_ = 0;
    recordset.on_deleted_row_ = false;
    recordset.edit_mode_ = adEditNone;
    recordset.edit_backup_.clear();
}

void Recordset::Open(std::string_view source, const ConnectionPtr& connection, int cursor_type, int lock_type,
                     int options) {
    // All checks come before Run, so a refused call sends nothing to the database and leaves this
    // recordset as it was.
    if (open_) Raise(kErrObjectOpen);
    if (cursor_type < adOpenForwardOnly || cursor_type > adOpenStatic || lock_type < adLockReadOnly ||
        lock_type > adLockBatchOptimistic || (options != adCmdText && options != -1))
        Raise(kErrArguments);
    if (!connection || connection->State() != adStateOpen) Raise(kErrConnectionInvalid);
    std::vector<ResultSet> results = connection->Run(source);
    ResultSet first;
    if (!results.empty()) {
        first = std::move(results.front());
        results.erase(results.begin());
    }
    RecordsetAccess::Attach(*this, std::move(first), std::move(results), connection, std::string(source), cursor_type,
                            lock_type);
}

int Recordset::State() const {
    return open_ ? adStateOpen : adStateClosed;
}

void Recordset::Cancel() {}  // rows are fetched in full when the statement runs: nothing is in progress

void Recordset::Close() {
    RequireOpen();
    open_ = false;
    // Drops this recordset's share only: clones hold the same rows through their own pointer and
    // stay open.
    rows_.reset();
    view_.reset();
    connection_.reset();
    filter_.clear();
    edit_mode_ = adEditNone;
    edit_backup_.clear();
    on_deleted_row_ = false;
}

ConnectionPtr Recordset::ActiveConnection() const {
    return connection_;
}
void Recordset::SetActiveConnection(ConnectionPtr connection) {
    connection_ = std::move(connection);
}

void Recordset::RequireOpen() const {
    if (!open_) Raise(kErrObjectClosed);
}

void Recordset::RequireCurrent() const {
    RequireOpen();
    // position_ runs from -1 (before the first row) to VisibleCount (after the last). After a
    // delete it already names the following row, so the flag must be tested too, or that row would
    // pass for the deleted one.
    if (on_deleted_row_ || position_ < 0 || position_ >= long(VisibleCount())) Raise(kErrNoCurrentRecord);
}

std::size_t Recordset::VisibleCount() const {
    // No view means that every fetched row is visible and that a position is the row number
    // itself. With a view, positions index the view and its entries are the row numbers.
    return view_ ? view_->size() : rows_->rows.size();
}
std::size_t Recordset::VisibleRow(std::size_t position) const {
    return view_ ? (*view_)[position] : position;
}
std::size_t Recordset::CurrentRow() const {
    return VisibleRow(std::size_t(position_));
}

// Lists the rows that are neither deleted nor gone and that match the filter. With rows 0 to 3 and
// row 1 deleted the view is {0, 2, 3}, so position 1 now means row 2. position_ is not adjusted
// here: callers set it to suit the new view. The view is replaced at the very end, so criteria
// that fail to parse leave the old one in place.
void Recordset::RebuildView() {
    const auto& data = *rows_;
    bool any_removed = false;
    for (std::uint8_t status : data.status) any_removed = any_removed || (status & (kRowDeleted | kRowGone));
    if (filter_.empty() && !any_removed) {
        view_.reset();
        return;
    }
    std::optional<Criteria> criteria;
    if (!filter_.empty()) criteria = ParseCriteria(filter_, data.columns);
    std::vector<std::size_t> view;
    for (std::size_t row = 0; row < data.rows.size(); ++row) {
        if (data.Status(row) & (kRowDeleted | kRowGone)) continue;
        if (criteria && !Matches(*criteria, data.columns, data.rows[row])) continue;
        view.push_back(row);
    }
    view_ = std::move(view);
}

bool Recordset::Eof() const {
    RequireOpen();
    // On a just deleted row neither Eof nor Bof is true, even when no visible row is left.
    return !on_deleted_row_ && position_ >= long(VisibleCount());
}

bool Recordset::Bof() const {
    RequireOpen();
    return !on_deleted_row_ && (position_ < 0 || VisibleCount() == 0);
}

long Recordset::RecordCount() const {
    RequireOpen();
    return long(VisibleCount());
}

long Recordset::AbsolutePosition() const {
    RequireOpen();
    // The order matters: an empty recordset at position 0 would also pass the last test, but is
    // reported as -2 (Bof), not -3 (Eof).
    if (on_deleted_row_) return -1;
    if (position_ < 0 || VisibleCount() == 0) return -2;
    if (position_ >= long(VisibleCount())) return -3;
    return position_ + 1;
}

void Recordset::SetAbsolutePosition(long position) {
    RequireOpen();
    if (position < 1 || position > long(VisibleCount())) Raise(kErrArguments);
    FinishEditBeforeMove();
    position_ = position - 1;
    on_deleted_row_ = false;
}

// Moving away saves an open edit. Callers run this before they change position_, so when Update
// raises, the recordset stays on the row being edited.
void Recordset::FinishEditBeforeMove() {
    if (edit_mode_ != adEditNone) Update();
}

void Recordset::MoveFirst() {
    RequireOpen();
    FinishEditBeforeMove();
    if (VisibleCount() == 0) Raise(kErrNoCurrentRecord);
    position_ = 0;
    on_deleted_row_ = false;
}

void Recordset::MoveLast() {
    RequireOpen();
    FinishEditBeforeMove();
    if (VisibleCount() == 0) Raise(kErrNoCurrentRecord);
    position_ = long(VisibleCount()) - 1;
    on_deleted_row_ = false;
}

void Recordset::MoveNext() {
    RequireOpen();
    FinishEditBeforeMove();
    if (on_deleted_row_) {  // the row after the deleted one is already in place
        on_deleted_row_ = false;
        return;
    }
    // Stepping from the last row onto Eof is allowed; only a further step raises.
    if (position_ >= long(VisibleCount())) Raise(kErrNoCurrentRecord);
    ++position_;
}

void Recordset::MovePrevious() {
    RequireOpen();
    FinishEditBeforeMove();
    if (on_deleted_row_) {
        on_deleted_row_ = false;
        // position_ names the row after the deleted one, so the row before it is one less. If the
        // first row was deleted, this gives -1, which is Bof.
        --position_;
        return;
    }
    if (position_ < 0 || VisibleCount() == 0) Raise(kErrNoCurrentRecord);
    --position_;
}

void Recordset::Move(long rows) {
    RequireOpen();
    FinishEditBeforeMove();
    // Moving by 0 still saves an open edit, but leaves a deleted row current.
    if (rows == 0) return;
    // After a delete the next row already sits at position_, so a forward move counts one less.
    // With a row deleted at position 2, Move(1) gives 2 + 1 - 1 = 2, the row that followed, and
    // Move(-1) gives 1, the row before.
    long target = position_ + rows - (on_deleted_row_ && rows > 0 ? 1 : 0);
    // Moving too far stops at Bof or Eof instead of raising, unlike MoveNext and MovePrevious.
    if (target < -1) target = -1;
    if (target > long(VisibleCount())) target = long(VisibleCount());
    position_ = target;
    on_deleted_row_ = false;
}

int Recordset::FieldIndex(std::string_view name) const {
    RequireOpen();
    return rows_->ColumnIndex(name);
}

int RecordsetRows::ColumnIndex(std::string_view name) {
    // The columns are compared one by one until their names have been asked for many times: the index
    // costs a lowered copy of every name, worth it only for a recordset whose fields are looked up again and
    // again (a row written field by field, row after row).
    constexpr std::uint32_t kLookupsBeforeIndex = 16;
    // Calls 1 to 16 scan the columns and the 17th builds the index. The count and the index live
    // with the shared rows, so lookups through clones add to the same count.
    if (!column_indexes && ++lookups_by_name <= kLookupsBeforeIndex) {
        for (int i = 0; i < int(columns.size()); ++i)
            if (vb::ascii::EqualsNoCase(columns[i].name, name)) return i;
        return -1;
    }
    if (!column_indexes) {
        column_indexes.emplace();
        // try_emplace keeps the first column of a repeated name, which is the one the scan above
        // returns; overwriting would change the answer once the index exists.
        for (int i = 0; i < int(columns.size()); ++i) column_indexes->try_emplace(vb::ascii::Lower(columns[i].name), i);
    }
    const auto found = column_indexes->find(vb::ascii::Lower(name));
    return found == column_indexes->end() ? -1 : found->second;
}

void Recordset::SetFilter(std::string_view criteria) {
    RequireOpen();
    // The edit is saved before the new text is parsed, so it is written even when the text turns
    // out to be bad.
    FinishEditBeforeMove();
    if (!criteria.empty()) ParseCriteria(criteria, rows_->columns);  // a bad text leaves the filter as it was
    filter_ = std::string(criteria);
    RebuildView();
    position_ = 0;
    on_deleted_row_ = false;
}

// The numeric form can only remove the filter: 0 is accepted and any other number raises.
void Recordset::SetFilter(int none) {
    if (none != 0) Raise(kErrArguments);
    SetFilter(std::string_view());
}

void Recordset::Find(std::string_view criteria, long skip_records, int direction) {
    RequireOpen();
    if (direction != adSearchForward && direction != adSearchBackward) Raise(kErrArguments);
    FinishEditBeforeMove();
    // Parsed before the position or the deleted flag changes, so bad criteria leave the current
    // row as it was.
    const Criteria parsed = ParseCriteria(criteria, rows_->columns);
    const long count = long(VisibleCount());
    long position = position_;
    // The deleted row's place is taken by the row after it, so a backward search has to begin one
    // row earlier.
    if (on_deleted_row_ && direction == adSearchBackward) --position;
    on_deleted_row_ = false;
    // Without a skip the current row itself is tested first. To continue after a match at position
    // 2, a forward search with a skip of 1 begins at 3.
    position += direction * skip_records;
    // From Bof a forward search begins at the first row, and from Eof a backward one begins at the
    // last; without this the loop would not run at all.
    if (direction == adSearchForward && position < 0) position = 0;
    if (direction == adSearchBackward && position >= count) position = count - 1;
    for (; position >= 0 && position < count; position += direction) {
        const std::size_t row = VisibleRow(std::size_t(position));
        if (Matches(parsed, rows_->columns, rows_->rows[row])) {
            position_ = position;
            return;
        }
    }
    // No match leaves the recordset at Eof after a forward search and at Bof after a backward one,
    // which is how callers tell.
    position_ = direction == adSearchForward ? count : -1;
}

std::vector<std::vector<vb::Variant>> Recordset::GetRows(long rows) {
    return GetRows(rows, adBookmarkCurrent, {});
}

// The result is indexed by field first, then by row. Field names are resolved before any move, so
// an unknown name leaves the position alone.
std::vector<std::vector<vb::Variant>> Recordset::GetRows(long rows, int start, const std::vector<std::string>& fields) {
    RequireOpen();
    FinishEditBeforeMove();
    if (rows < adGetRowsRest || start < adBookmarkCurrent || start > adBookmarkLast) Raise(kErrArguments);
    std::vector<int> indexes;
    for (const std::string& name : fields) {
        indexes.push_back(FieldIndex(name));
        if (indexes.back() < 0) Raise(kErrItemNotFound);
    }
    if (fields.empty())
        for (int i = 0; i < int(rows_->columns.size()); ++i) indexes.push_back(i);
    if (start == adBookmarkFirst) MoveFirst();
    if (start == adBookmarkLast) MoveLast();
    // Starting at Eof, or with no rows, raises instead of returning an empty result.
    RequireCurrent();
    const long available = long(VisibleCount()) - position_;
    // At position 3 of 10 rows, 7 are available: asking for 20 takes 7 and ends at position 10,
    // which is Eof.
    const long take = (rows == adGetRowsRest || rows > available) ? available : rows;
    std::vector<std::vector<vb::Variant>> result(indexes.size());
    for (auto& column : result) column.reserve(std::size_t(take));
    for (long k = 0; k < take; ++k) {
        const auto& row = rows_->rows[VisibleRow(std::size_t(position_ + k))];
        for (std::size_t f = 0; f < indexes.size(); ++f) result[f].push_back(row[indexes[f]]);
    }
    position_ += take;
    return result;
}

RecordsetPtr Recordset::NextRecordset() {
    // There is no RequireOpen here: a recordset left closed by a statement without rows must still
    // lead to the results after it. After Close, rows_ is null and the answer is nullptr.
    if (!rows_ || rows_->pending.empty()) return nullptr;
    // The pending results move on to the new recordset, so each is handed out once. With results
    // A, B and C, A gives B, C is then reached through B, and asking A again gives nullptr.
    std::vector<ResultSet> rest = std::move(rows_->pending);
    rows_->pending.clear();
    ResultSet first = std::move(rest.front());
    rest.erase(rest.begin());
    auto next = std::make_shared<Recordset>();
    RecordsetAccess::Attach(*next, std::move(first), std::move(rest), connection_, source_, cursor_type_, lock_type_);
    return next;
}

RecordsetPtr Recordset::Clone() {
    RequireOpen();
    auto clone = std::make_shared<Recordset>();
    // The rows and their change states are shared, so a field changed through one recordset is
    // seen through the other. Position, filter, view and edit state belong to each recordset.
    clone->rows_ = rows_;
    clone->open_ = true;
    clone->connection_ = connection_;
    clone->source_ = source_;
    clone->cursor_type_ = cursor_type_;
    clone->lock_type_ = lock_type_;
    // The original's filter is not taken over, but rows already deleted must be left out, and that
    // needs a view of the clone's own.
    clone->RebuildView();
    return clone;
}

}  // namespace qv::ado
