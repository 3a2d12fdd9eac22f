// Control arrays of a form: N controls of one kind sharing a name, indexed from 0, built in place
// (controls cannot be copied or moved). User-interface thread only.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <utility>

namespace qv::ui {
class Form;
}

namespace qv::wizard {

namespace detail {
template <class C, std::size_t... I>
std::array<C, sizeof...(I)> MakeControlArray(ui::Form* form, const std::string& name, std::index_sequence<I...>) {
    return {{C(form, name, static_cast<int>(I))...}};
}
}  // namespace detail

template <class C, std::size_t N>
std::array<C, N> ControlArray(ui::Form* form, const std::string& name) {
    return detail::MakeControlArray<C>(form, name, std::make_index_sequence<N>{});
}

}  // namespace qv::wizard
