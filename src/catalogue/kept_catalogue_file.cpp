// The kept catalogue load on disk (see kept_catalogue_file.h). Caller's thread.
#include "catalogue/kept_catalogue_file.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "foundation/component_folder.h"
#include "platform/settings/atomic_file.h"
#include "qvlink/version.h"

namespace qv::catalogue {
namespace {

// The first bytes of every such file; the number moves when the layout below changes.
constexpr std::string_view kMagic = "qvlink kept catalogue 3\n";

// Every text and flag of a table definition, in the order the file holds them.
constexpr std::string TableDefinition::*kTexts[] = {
    &TableDefinition::Id,
    &TableDefinition::QvMenuId,
    &TableDefinition::DisplayName,
    &TableDefinition::SpareText,
    &TableDefinition::ViewName,
    &TableDefinition::SourceSql,
    &TableDefinition::CodeKind,
    &TableDefinition::PeriodId,
    &TableDefinition::MenuCategory2,
    &TableDefinition::AllFields,
    &TableDefinition::AllFieldTypes,
    &TableDefinition::DataFields,
    &TableDefinition::FieldAttrA,
    &TableDefinition::FieldAttrB,
    &TableDefinition::FieldAttrC,
    &TableDefinition::FieldAttrD,
    &TableDefinition::DataFieldTypes,
    &TableDefinition::FieldAttrE,
    &TableDefinition::FieldAttrF,
    &TableDefinition::FirstDataField,
    &TableDefinition::ViewMode,
    &TableDefinition::FieldGroup,
    &TableDefinition::SingleItemField,
    &TableDefinition::CodeSourceTable,
    &TableDefinition::SelectionCategory,
    &TableDefinition::Scope,
    &TableDefinition::TableId,
    &TableDefinition::SystemVariables,
    &TableDefinition::UsedVariables,
    &TableDefinition::SampleCode,
    &TableDefinition::OverviewPeriodMode,
    &TableDefinition::SampleTable,
    &TableDefinition::SampleAllCodes,
    &TableDefinition::SampleSelectedCodes,
    &TableDefinition::KeyFields,
    &TableDefinition::ZeroForMissingList,
    &TableDefinition::IndexStock,
    &TableDefinition::DailyCloseQvMenuId,
    &TableDefinition::DailyChangeColumn,
    &TableDefinition::DailyOtherColumns,
    &TableDefinition::DailyCloseColumn,
    &TableDefinition::HiddenFields,
    &TableDefinition::HyperlinkFields,
    &TableDefinition::LatestPerCode,
    &TableDefinition::CellwiseFields,
    &TableDefinition::LatestOnly,
    &TableDefinition::SampleIncludesDelisted,
    &TableDefinition::SampleSystemAllCodes,
    &TableDefinition::AllCodesFilterCondition,
    &TableDefinition::AllCodesFilterIndex,
    &TableDefinition::AllCodesFilterWarrant,
    &TableDefinition::CodeSourceOrder,
    &TableDefinition::SingleItemEnabled,
    &TableDefinition::SingleItemSpecialFields,
    &TableDefinition::TablePath,
    &TableDefinition::ThirdKeySampleTable,
};
constexpr bool TableDefinition::*kFlags[] = {&TableDefinition::Visible, &TableDefinition::MainTableMark,
                                             &TableDefinition::OnePerPeriod, &TableDefinition::ZeroForMissing};
// A text added to TableDefinition must be added to the list above: it makes the structure larger.
static_assert(sizeof(TableDefinition) <=
              sizeof(std::string) * std::size(kTexts) + alignof(std::string) * std::size(kFlags));

constexpr std::string WellKnownViews::*kViews[] = {
    &WellKnownViews::View_A058, &WellKnownViews::View_B001, &WellKnownViews::View_A187, &WellKnownViews::View_A016,
    &WellKnownViews::View_A017, &WellKnownViews::View_A024, &WellKnownViews::View_A036, &WellKnownViews::View_A037,
    &WellKnownViews::View_A031, &WellKnownViews::View_A034, &WellKnownViews::View_A035, &WellKnownViews::View_A033,
    &WellKnownViews::View_A032, &WellKnownViews::View_A056, &WellKnownViews::View_A039, &WellKnownViews::View_A040,
    &WellKnownViews::View_A043, &WellKnownViews::View_A042, &WellKnownViews::View_A020, &WellKnownViews::View_A021,
    &WellKnownViews::View_A049, &WellKnownViews::View_A054, &WellKnownViews::View_A041, &WellKnownViews::View_B014,
    &WellKnownViews::View_B015, &WellKnownViews::View_B007, &WellKnownViews::View_A059, &WellKnownViews::View_A028,
    &WellKnownViews::View_B011, &WellKnownViews::View_A062, &WellKnownViews::View_A063, &WellKnownViews::View_B021,
    &WellKnownViews::View_A082, &WellKnownViews::View_B050, &WellKnownViews::View_B074, &WellKnownViews::View_M003,
    &WellKnownViews::View_M438, &WellKnownViews::View_M001,
};
static_assert(sizeof(WellKnownViews) == sizeof(std::string) * std::size(kViews));

constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

// FNV-1a over `bytes`: the name of the file for a set of inputs.
std::uint64_t CheckSum(std::string_view bytes) {
    std::uint64_t hash = kFnvOffset;
    for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * kFnvPrime;
    return hash;
}

// The eight bytes at `bytes` as a little-endian number.
std::uint64_t LittleEndianWord(const char* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

// The file's check sum: FNV-1a over its bytes taken eight at a time (the last few one by one), which waits
// for one multiplication per eight bytes instead of one per byte. Each step maps the sum one to one, so a
// change of any one word changes the sum.
std::uint64_t ContentCheckSum(std::string_view bytes) {
    std::uint64_t hash = kFnvOffset;
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) hash = (hash ^ LittleEndianWord(bytes.data() + at)) * kFnvPrime;
    for (; at < bytes.size(); ++at) hash = (hash ^ static_cast<unsigned char>(bytes[at])) * kFnvPrime;
    return hash;
}

// Texts as their length in eight bytes followed by their bytes; counts and flags as texts.
class Writer {
public:
    void Text(std::string_view text) {
        for (int shift = 0; shift < 64; shift += 8)
            out_ += static_cast<char>((static_cast<std::uint64_t>(text.size()) >> shift) & 0xFF);
        out_ += text;
    }
    void Number(std::uint64_t number) { Text(std::to_string(number)); }
    void Definitions(const std::vector<TableDefinition>& definitions) {
        Number(definitions.size());
        for (const TableDefinition& definition : definitions) {
            for (const auto text : kTexts) Text(definition.*text);
            for (const auto flag : kFlags) Number(definition.*flag ? 1 : 0);
        }
    }
    std::string& Out() { return out_; }

private:
    std::string out_;
};

// Reads what Writer wrote; every read fails once the bytes run out or do not fit.
class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    bool Text(std::string& text) {
        std::string_view piece;
        if (!Piece(piece)) return false;
        text.assign(piece);
        return true;
    }
    // A count or flag: one to nineteen decimal digits, read where the bytes lie.
    bool Number(std::uint64_t& number) {
        std::string_view digits;
        if (!Piece(digits) || digits.empty() || digits.size() > 19) return false;
        const char* end = digits.data() + digits.size();
        const auto [stop, error] = std::from_chars(digits.data(), end, number);
        return error == std::errc() && stop == end;
    }
    bool Definitions(std::vector<TableDefinition>& definitions) {
        std::uint64_t count = 0;
        // Each definition takes at least eight bytes per field.
        if (!Number(count) || count > in_.size() / (8 * (std::size(kTexts) + std::size(kFlags)))) return false;
        definitions.resize(count);
        for (TableDefinition& definition : definitions) {
            for (const auto text : kTexts)
                if (!Text(definition.*text)) return false;
            for (const auto flag : kFlags) {
                std::uint64_t value = 0;
                if (!Number(value) || value > 1) return false;
                definition.*flag = value == 1;
            }
        }
        return true;
    }
    bool Definitions(TableDefinitionList& list) {
        std::vector<TableDefinition> definitions;
        if (!Definitions(definitions)) return false;
        list = std::move(definitions);
        return true;
    }
    bool AtEnd() const { return in_.empty(); }

private:
    // The next text's bytes, left where they lie.
    bool Piece(std::string_view& piece) {
        if (in_.size() < 8) return false;
        const std::uint64_t size = LittleEndianWord(in_.data());
        in_.remove_prefix(8);
        if (size > in_.size()) return false;
        piece = in_.substr(0, size);
        in_.remove_prefix(size);
        return true;
    }

    std::string_view in_;
};

}  // namespace

std::filesystem::path KeptCatalogueFile(const std::string& inputs) {
    return foundation::ComponentFolder() / "kept_catalogues" / fmt::format("{:016x}.bin", CheckSum(inputs));
}

std::optional<KeptCatalogue> ReadKeptCatalogue(const std::string& inputs) {
    const std::optional<settings::FileSnapshot> snapshot = settings::ReadFileSnapshot(KeptCatalogueFile(inputs));
    const std::string* content = snapshot ? &snapshot->content : nullptr;
    if (!content || content->size() < kMagic.size() + 16 || content->compare(0, kMagic.size(), kMagic) != 0)
        return std::nullopt;
    const std::string_view body = std::string_view(*content).substr(0, content->size() - 16);
    if (std::string_view(*content).substr(content->size() - 16) != fmt::format("{:016x}", ContentCheckSum(body)))
        return std::nullopt;
    Reader in(body.substr(kMagic.size()));
    KeptCatalogue kept;
    std::string version;
    std::uint64_t with_permissions = 0, sample_views = 0;
    if (!in.Text(version) || version != LibraryVersion() || !in.Text(kept.inputs) || kept.inputs != inputs ||
        !in.Number(with_permissions) || with_permissions > 1 || !in.Text(kept.stamp) ||
        !in.Definitions(kept.state.TableDefinitions) || !in.Definitions(kept.state.TablePermissions) ||
        !in.Text(kept.state.DailyQuoteView) || !in.Text(kept.state.DailyQuoteAdjView) || !in.Number(sample_views) ||
        sample_views > body.size())
        return std::nullopt;
    kept.state.SampleViews.resize(sample_views);
    for (std::string& view : kept.state.SampleViews)
        if (!in.Text(view)) return std::nullopt;
    for (const auto view : kViews)
        if (!in.Text(kept.views.*view)) return std::nullopt;
    std::uint64_t tables = 0;
    if (!in.Number(tables) || tables > body.size()) return std::nullopt;
    for (std::uint64_t i = 0; i < tables; ++i) {
        std::string key;
        std::uint64_t count = 0;
        if (!in.Text(key) || !in.Number(count) || count > body.size()) return std::nullopt;
        std::vector<std::string>& names = kept.formula_names[key];
        names.resize(count);
        for (std::string& name : names)
            if (!in.Text(name)) return std::nullopt;
    }
    if (!in.AtEnd()) return std::nullopt;
    kept.kept = true;
    kept.with_permissions = with_permissions == 1;
    return kept;
}

void WriteKeptCatalogue(const KeptCatalogue& kept) {
    Writer out;
    out.Out() = kMagic;
    out.Text(LibraryVersion());
    out.Text(kept.inputs);
    out.Number(kept.with_permissions ? 1 : 0);
    out.Text(kept.stamp);
    out.Definitions(kept.state.TableDefinitions);
    out.Definitions(kept.with_permissions ? kept.state.TablePermissions : TableDefinitionList());
    out.Text(kept.state.DailyQuoteView);
    out.Text(kept.state.DailyQuoteAdjView);
    out.Number(kept.state.SampleViews.size());
    for (const std::string& view : kept.state.SampleViews) out.Text(view);
    for (const auto view : kViews) out.Text(kept.views.*view);
    out.Number(kept.formula_names.size());
    for (const auto& [key, names] : kept.formula_names) {
        out.Text(key);
        out.Number(names.size());
        for (const std::string& name : names) out.Text(name);
    }
    out.Out() += fmt::format("{:016x}", ContentCheckSum(out.Out()));
    try {
        const std::filesystem::path file = KeptCatalogueFile(kept.inputs);
        std::filesystem::create_directories(file.parent_path());
        const settings::FolderLock lock(file.parent_path());
        settings::ReplaceFileAtomically(file, out.Out());
    } catch (const std::exception&) {
        // Not kept on disk: the next process reads the catalogue rows.
    }
}

}  // namespace qv::catalogue
