// The catalogue's entry list with its hand-outs noted (see table_definition_list.h). Caller's thread.
#include "catalogue/table_definition_list.h"

#include <atomic>
#include <utility>

namespace qv::catalogue {
namespace {

// Versions are unique across the process, so a list never matches a version some other list had.
std::uint64_t NextVersion() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

// Makes `entries` equal to `kept`. Comparing an entry costs less than copying its sixty fields, so only the
// entries that differ are copied.
void CopyDifferingEntries(std::vector<TableDefinition>& entries, const std::vector<TableDefinition>& kept) {
    if (entries.size() != kept.size()) {
        entries = kept;
        return;
    }
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i] != kept[i]) entries[i] = kept[i];
}

}  // namespace

TableDefinitionList::TableDefinitionList() : version_(NextVersion()) {}

TableDefinitionList::TableDefinitionList(std::vector<TableDefinition> entries)
    : entries_(std::move(entries)), version_(NextVersion()) {}

TableDefinitionList::TableDefinitionList(std::initializer_list<TableDefinition> entries)
    : entries_(entries), version_(NextVersion()) {}

TableDefinitionList::TableDefinitionList(const TableDefinitionList& other)
    : entries_(other.entries_), version_(NextVersion()) {}

TableDefinitionList::TableDefinitionList(TableDefinitionList&& other)
    : entries_(std::move(other.entries_)), version_(NextVersion()) {
    TakeHandOuts(other);
    other.Reshaped();
}

TableDefinitionList& TableDefinitionList::operator=(const TableDefinitionList& other) {
    if (this == &other) return *this;
    // The storage may stay where it is: what was handed out of it stays noted.
    entries_ = other.entries_;
    Reshaped();
    return *this;
}

TableDefinitionList& TableDefinitionList::operator=(TableDefinitionList&& other) {
    if (this == &other) return *this;
    entries_ = std::move(other.entries_);
    TakeHandOuts(other);
    Reshaped();
    other.Reshaped();
    return *this;
}

TableDefinition& TableDefinitionList::operator[](std::size_t index) {
    NoteHandedOut(index);
    return entries_[index];
}

TableDefinition& TableDefinitionList::at(std::size_t index) {
    TableDefinition& entry = entries_.at(index);
    NoteHandedOut(index);
    return entry;
}

TableDefinitionList::iterator TableDefinitionList::begin() {
    NoteAllHandedOut();
    return entries_.begin();
}

TableDefinitionList::iterator TableDefinitionList::end() {
    NoteAllHandedOut();
    return entries_.end();
}

TableDefinition* TableDefinitionList::data() {
    NoteAllHandedOut();
    return entries_.data();
}

void TableDefinitionList::clear() {
    entries_.clear();
    Reshaped();
}

void TableDefinitionList::resize(std::size_t count) {
    entries_.resize(count);
    Reshaped();
}

void TableDefinitionList::push_back(TableDefinition entry) {
    entries_.push_back(std::move(entry));
    Reshaped();
}

void TableDefinitionList::RestoreFrom(const TableDefinitionList& kept) {
    // A reference `kept` handed out may have changed it since the match without moving its version.
    const bool matched = matched_ != 0 && matched_ == kept.version_ && size() == kept.size() &&
                         kept.positions_.empty() && !kept.all_handed_out_;
    if (matched && !all_handed_out_) {
        for (std::size_t position : positions_)
            if (position < size() && entries_[position] != kept.entries_[position])
                entries_[position] = kept.entries_[position];
    } else {
        CopyDifferingEntries(entries_, kept.entries_);
    }
    version_ = NextVersion();
    matched_ = kept.version_;
}

void TableDefinitionList::NoteHandedOut(std::size_t index) {
    version_ = NextVersion();
    if (index >= handed_out_.size()) handed_out_.resize(index + 1, false);
    if (handed_out_[index]) return;
    handed_out_[index] = true;
    positions_.push_back(index);
}

void TableDefinitionList::NoteAllHandedOut() {
    version_ = NextVersion();
    all_handed_out_ = true;
}

void TableDefinitionList::Reshaped() {
    version_ = NextVersion();
    matched_ = 0;
}

void TableDefinitionList::TakeHandOuts(const TableDefinitionList& other) {
    all_handed_out_ = all_handed_out_ || other.all_handed_out_;
    for (std::size_t position : other.positions_) {
        if (position < handed_out_.size() && handed_out_[position]) continue;
        if (position >= handed_out_.size()) handed_out_.resize(position + 1, false);
        handed_out_[position] = true;
        positions_.push_back(position);
    }
}

}  // namespace qv::catalogue
