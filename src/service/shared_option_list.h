// A list of named option values that copies share until one of them is changed: the thread's options and
// the reading they came from hold one list, and handing the same options out again copies none of it.
// One thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qvlink/variant.h"

namespace qv::service {

class SharedOptionList {
public:
    using Entry = std::pair<std::string, vb::Variant>;

    std::size_t size() const { return entries_ ? entries_->size() : 0; }
    std::vector<Entry>::const_iterator begin() const { return entries_ ? entries_->cbegin() : Nothing().cbegin(); }
    std::vector<Entry>::const_iterator end() const { return entries_ ? entries_->cend() : Nothing().cend(); }

    void clear() { entries_.reset(); }
    void emplace_back(std::string name, vb::Variant value) { Own().emplace_back(std::move(name), std::move(value)); }

private:
    static const std::vector<Entry>& Nothing() {
        static const std::vector<Entry> nothing;
        return nothing;
    }
    // The list this copy alone holds: a list shared with another copy is copied first.
    std::vector<Entry>& Own() {
        if (!entries_) {
            entries_ = std::make_shared<std::vector<Entry>>();
        } else if (entries_.use_count() > 1) {
            entries_ = std::make_shared<std::vector<Entry>>(*entries_);
        }
        return *entries_;
    }

    std::shared_ptr<std::vector<Entry>> entries_;
};

}  // namespace qv::service
