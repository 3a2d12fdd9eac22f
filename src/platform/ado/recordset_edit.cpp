// Recordset: changing rows. Field changes, AddNew and Delete change the fetched rows at once; the base
// table is written on Update (immediate lock types on a connected recordset) or on UpdateBatch.
// One thread at a time.
#include "qvlink/recordset.h"

#include "platform/ado/ado_errors.h"
#include "platform/ado/connection.h"
#include "platform/ado/field_values.h"
#include "platform/ado/recordset_rows.h"
#include "platform/ado/write_back.h"

namespace qv::ado {

void Recordset::RequireUpdatable() const {
    RequireOpen();
    if (lock_type_ == adLockReadOnly) Raise(kErrNotUpdatable);
}

void Recordset::SetFieldValue(int index, const vb::Variant& value) {
    RequireUpdatable();
    RequireCurrent();
    // Converted before anything changes, so a value the column cannot take raises without starting
    // an edit.
    vb::Variant converted = CoerceToField(value, rows_->columns[index]);
    auto& row = rows_->rows[CurrentRow()];
    // The row is copied once, at the first change of an edit, so CancelUpdate undoes all its
    // changes together. During AddNew no copy is needed, because cancelling drops the whole row.
    if (edit_mode_ == adEditNone) {
        edit_backup_ = row;
        edit_mode_ = adEditInProgress;
    }
    row[index] = std::move(converted);
}

void Recordset::AddNew() {
    RequireUpdatable();
    FinishEditBeforeMove();
    auto& data = *rows_;
    const std::size_t row = data.rows.size();
    data.rows.emplace_back(data.columns.size());  // Empty: not assigned yet
    data.SetStatus(row, kRowNew);
    // The new row is shown whether or not it matches the filter, until the view is next rebuilt.
    // Without a view it is visible already.
    if (view_) view_->push_back(row);
    // On a deleted row position_ names the row after it, so cancelling the addition lands on the
    // row before it.
    position_before_add_ = on_deleted_row_ ? position_ - 1 : position_;
    position_ = long(VisibleCount()) - 1;
    on_deleted_row_ = false;
    edit_mode_ = adEditAdd;
}

void Recordset::Update() {
    RequireUpdatable();
    if (edit_mode_ == adEditNone) return;
    const std::size_t row = CurrentRow();
    auto& data = *rows_;
    if (edit_mode_ == adEditInProgress && !(data.Status(row) & kRowNew)) {
        // try_emplace keeps the oldest values. In batch mode, a field changed from 5 to 6 and
        // later to 7 keeps 5 as its original, which is what the database still holds. A new row
        // has no original and stays marked as new.
        data.originals.try_emplace(row, edit_backup_);
        data.SetStatus(row, data.Status(row) | kRowModified);
    }
    const int mode = edit_mode_;
    edit_mode_ = adEditNone;
    // In batch mode, or without a connection, the row just stays marked for UpdateBatch.
    if (lock_type_ != adLockBatchOptimistic && connection_) {
        try {
            WriteRow(row);
        } catch (...) {
            edit_mode_ = mode;  // the edit stays open: it can be corrected or cancelled
            throw;
        }
    }
    edit_backup_.clear();
}

void Recordset::DropNewRow() {
    const std::size_t row = CurrentRow();
    // The row is marked, not erased: views, originals and status all refer to rows by number, and
    // erasing one would shift those after it.
    rows_->SetStatus(row, kRowGone);
    rows_->rows[row].assign(rows_->columns.size(), vb::Variant::Null());
    RebuildView();
}

void Recordset::CancelUpdate() {
    RequireOpen();
    if (edit_mode_ == adEditAdd) {
        DropNewRow();
        position_ = position_before_add_;
    } else if (edit_mode_ == adEditInProgress) {
        rows_->rows[CurrentRow()] = edit_backup_;
    }
    edit_mode_ = adEditNone;
    edit_backup_.clear();
}

void Recordset::Delete() {
    RequireUpdatable();
    if (edit_mode_ == adEditAdd) {
        // Deleting the row being added just gives it up, with no statement sent.
        CancelUpdate();
        return;
    }
    RequireCurrent();
    if (edit_mode_ == adEditInProgress) CancelUpdate();
    const std::size_t row = CurrentRow();
    auto& data = *rows_;
    if (data.Status(row) & kRowNew) {
        // A new row that was never written has nothing to delete in the database.
        data.SetStatus(row, kRowGone);
    } else {
        data.SetStatus(row, data.Status(row) | kRowDeleted);
        if (lock_type_ != adLockBatchOptimistic && connection_) {
            try {
                WriteRow(row);
            } catch (...) {
                // Only the delete mark is taken back; a pending modification stays marked.
                data.SetStatus(row, data.Status(row) & ~kRowDeleted);
                throw;
            }
        }
    }
    const long position = position_;
    RebuildView();
    position_ = position;
    // The view no longer holds the row, so position_ now names its successor; the flag tells the
    // moving methods so.
    on_deleted_row_ = true;
}

void Recordset::UpdateBatch() {
    RequireUpdatable();
    FinishEditBeforeMove();
    if (!connection_) Raise(kErrConnectionInvalid);
    auto& data = *rows_;
    // Rows are written in row order. An error stops the loop: rows written before it are already
    // marked as unchanged, so a later call goes on with those still pending.
    for (std::size_t row = 0; row < data.status.size(); ++row) {
        const std::uint8_t status = data.status[row];
        if (status != kRowUnchanged && !(status & kRowGone)) WriteRow(row);
    }
}

// Writes the pending change of `row` to its base tables and marks it written. The row keeps its pending
// state when a statement fails or finds no row to change.
void Recordset::WriteRow(std::size_t row) {
    if (!connection_ || connection_->State() != adStateOpen) Raise(kErrConnectionInvalid);
    auto& data = *rows_;
    const std::uint8_t status = data.Status(row);
    auto& values = data.rows[row];
    std::vector<RowWrite> writes;
    // Deletion is tested first because marks combine: a row modified and then deleted has status 2
    // + 4 = 6 and needs only the delete, built from its original values.
    if (status & kRowDeleted) {
        if (!(status & kRowNew)) writes = BuildDelete(data.BaseTables(), data.columns, data.Original(row));
    } else if (status & kRowNew) {
        writes = BuildInsert(data.BaseTables(), data.columns, values);
    } else if (status & kRowModified) {
        writes = BuildUpdate(data.BaseTables(), data.columns, data.Original(row), values);
    }
    for (const RowWrite& write : writes) {
        std::vector<ResultSet> results = connection_->Run(write.sql);
        if (!results.empty() && results.front().records_affected == 0) Raise(kErrRowNotLocated);
        if (write.identity_field < 0) continue;
        // The identity value given by the database is the first cell of a returned rowset,
        // converted to the column's type so the row reads as if fetched.
        for (const ResultSet& result : results) {
            if (!result.has_rows || result.rows.empty() || result.rows.front().empty()) continue;
            values[write.identity_field] =
                CoerceToField(result.rows.front().front(), data.columns[write.identity_field]);
        }
    }
    // The marks change only after every statement has succeeded, so an error above leaves the row
    // pending.
    if (status & kRowDeleted) {
        data.SetStatus(row, kRowGone);
    } else {
        // Empty stands for "not assigned" and was written as NULL, so a written row must show
        // Null.
        for (auto& value : values)
            if (value.IsEmpty()) value = vb::Variant::Null();
        data.SetStatus(row, kRowUnchanged);
    }
    // The next edit must take the values just written as its originals.
    data.originals.erase(row);
}

}  // namespace qv::ado
