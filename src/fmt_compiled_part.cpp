// The compiled part of the formatting library (fmt), built into libqvlink.so from the headers of the same
// Debian package, so that a program linked to the library loads no libfmt.so. It is compiled with hidden
// symbols: a program's or a loaded module's own libfmt and the library's copy never replace each other.
#include <fmt/format-inl.h>

// The instances that fmt's headers declare extern and its shared library would provide.
template auto fmt::detail::thousands_sep_impl<char>(fmt::detail::locale_ref) -> fmt::detail::thousands_sep_result<char>;
template auto fmt::detail::thousands_sep_impl<wchar_t>(fmt::detail::locale_ref)
    -> fmt::detail::thousands_sep_result<wchar_t>;
template auto fmt::detail::decimal_point_impl(fmt::detail::locale_ref) -> char;
template auto fmt::detail::decimal_point_impl(fmt::detail::locale_ref) -> wchar_t;
