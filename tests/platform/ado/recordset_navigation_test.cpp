#include <gtest/gtest.h>

#include "hand_built.h"
#include "platform/ado/ado_errors.h"

namespace qv::ado {
namespace {

using testing::Column;
using testing::ErrorNumberOf;
using testing::HandBuilt;
using vb::Variant;

RecordsetPtr ThreeRows() {
    return HandBuilt({Column("代號", adVarWChar, 10), Column("Price", adDouble), Column("price", adInteger)},
                     {{Variant("2330"), Variant(600.5), Variant(std::int32_t(1))},
                      {Variant("2317"), Variant(100.0), Variant(std::int32_t(2))},
                      {Variant("1101"), Variant::Null(), Variant(std::int32_t(3))}});
}

TEST(RecordsetNavigation, MovesThroughRowsWithEofAndBof) {
    auto rs = ThreeRows();
    EXPECT_EQ(rs->State(), adStateOpen);
    EXPECT_EQ(rs->RecordCount(), 3);
    EXPECT_FALSE(rs->Bof());
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    std::vector<std::string> codes;
    for (; !rs->Eof(); rs->MoveNext()) codes.push_back(rs->Fields("代號").Value().Str());
    EXPECT_EQ(codes, (std::vector<std::string>{"2330", "2317", "1101"}));
    EXPECT_EQ(rs->AbsolutePosition(), -3);
    EXPECT_EQ(ErrorNumberOf([&] { rs->MoveNext(); }), kErrNoCurrentRecord);
    EXPECT_EQ(ErrorNumberOf([&] { rs->Fields(0).Value(); }), kErrNoCurrentRecord);
    rs->MovePrevious();
    EXPECT_EQ(rs->Fields(0).Value().Str(), "1101");
    rs->MoveFirst();
    rs->MovePrevious();
    EXPECT_TRUE(rs->Bof());
    EXPECT_FALSE(rs->Eof());
    EXPECT_EQ(rs->AbsolutePosition(), -2);
    EXPECT_EQ(ErrorNumberOf([&] { rs->MovePrevious(); }), kErrNoCurrentRecord);
    rs->MoveLast();
    EXPECT_EQ(rs->AbsolutePosition(), 3);
    rs->SetAbsolutePosition(2);
    EXPECT_EQ(rs->Fields(0).Value().Str(), "2317");
    rs->Move(-5);
    EXPECT_TRUE(rs->Bof());
}

TEST(RecordsetNavigation, EmptyRecordsetIsAtBothEndsAndKeepsItsFields) {
    auto rs = HandBuilt({Column("日期", adDBTimeStamp), Column("名稱", adVarWChar, 20)}, {});
    EXPECT_TRUE(rs->Eof());
    EXPECT_TRUE(rs->Bof());
    EXPECT_EQ(rs->RecordCount(), 0);
    EXPECT_EQ(rs->Fields().Count(), 2);
    EXPECT_EQ(rs->Fields(1).Type(), adVarWChar);
    EXPECT_EQ(rs->Fields(1).DefinedSize(), 20);
    EXPECT_EQ(ErrorNumberOf([&] { rs->MoveFirst(); }), kErrNoCurrentRecord);
    EXPECT_EQ(ErrorNumberOf([&] { rs->GetRows(); }), kErrNoCurrentRecord);
}

TEST(RecordsetNavigation, FieldsByNameIgnoreCaseAndTakeTheFirstOfEqualNames) {
    auto rs = ThreeRows();
    EXPECT_EQ(rs->Fields("PRICE").Value(), Variant(600.5));  // "Price" comes before "price"
    EXPECT_EQ(rs->Fields(2).Name(), "price");
    EXPECT_EQ(rs->FieldIndex("pRiCe"), 1);
    EXPECT_EQ(rs->FieldIndex("missing"), -1);
    EXPECT_EQ(ErrorNumberOf([&] { rs->Fields("missing"); }), kErrItemNotFound);
    EXPECT_EQ(ErrorNumberOf([&] { rs->Fields(3); }), kErrItemNotFound);
    EXPECT_EQ(ErrorNumberOf([&] { rs->Fields(-1); }), kErrItemNotFound);
    rs->MoveLast();
    EXPECT_TRUE(rs->Fields("Price").Value().IsNull());
}

// The same when the names are asked for again and again, which are then looked up through an index of them.
TEST(RecordsetNavigation, FieldsByNameAskedAgainAndAgainTakeTheFirstOfEqualNames) {
    std::vector<ColumnInfo> columns;
    std::vector<Variant> row;
    for (int i = 0; i < 12; ++i) {
        const std::string name = i == 3 ? "Price" : i == 7 ? "price" : i == 11 ? "代號" : "c" + std::to_string(i);
        columns.push_back(Column(name, adInteger));
        row.emplace_back(std::int32_t(i));
    }
    auto rs = HandBuilt(std::move(columns), {row});
    for (int round = 0; round < 5; ++round) {
        EXPECT_EQ(rs->FieldIndex("PRICE"), 3) << round;
        EXPECT_EQ(rs->Fields("price").Value(), Variant(std::int32_t(3))) << round;
        EXPECT_EQ(rs->FieldIndex("代號"), 11) << round;
        EXPECT_EQ(rs->FieldIndex("C10"), 10) << round;
        EXPECT_EQ(rs->FieldIndex("missing"), -1) << round;
        EXPECT_EQ(ErrorNumberOf([&] { rs->Fields("missing"); }), kErrItemNotFound) << round;
    }
}

TEST(RecordsetNavigation, GetRowsIsFieldByRowFromTheCurrentRowOn) {
    auto rs = ThreeRows();
    rs->MoveNext();
    auto rows = rs->GetRows();
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(rows[0].size(), 2u);
    EXPECT_EQ(rows[0][0], Variant("2317"));
    EXPECT_EQ(rows[0][1], Variant("1101"));
    EXPECT_TRUE(rows[1][1].IsNull());
    EXPECT_TRUE(rs->Eof());
    rs->MoveFirst();
    auto first = rs->GetRows(1);
    EXPECT_EQ(first[2], (std::vector<Variant>{Variant(std::int32_t(1))}));
    EXPECT_EQ(rs->AbsolutePosition(), 2);
    auto chosen = rs->GetRows(adGetRowsRest, adBookmarkFirst, {"price", "代號"});
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0][2], Variant::Null());  // "price" names the first of the equal names: Price
    EXPECT_EQ(chosen[1], (std::vector<Variant>{Variant("2330"), Variant("2317"), Variant("1101")}));
    EXPECT_EQ(rs->GetRows(1, adBookmarkLast, {})[0], (std::vector<Variant>{Variant("1101")}));
    EXPECT_EQ(ErrorNumberOf([&] { rs->GetRows(1, adBookmarkFirst, {"nosuch"}); }), kErrItemNotFound);
}

TEST(RecordsetNavigation, CloneSharesRowsButNotThePosition) {
    auto rs = ThreeRows();
    auto clone = rs->Clone();
    clone->MoveLast();
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    clone->Fields("Price").SetValue(Variant(7.0));
    clone->Update();
    rs->MoveLast();
    EXPECT_EQ(rs->Fields("Price").Value(), Variant(7.0));
}

TEST(RecordsetNavigation, CloseAndClosedRecordsetErrors) {
    auto rs = ThreeRows();
    rs->Close();
    EXPECT_EQ(rs->State(), adStateClosed);
    EXPECT_EQ(ErrorNumberOf([&] { rs->Eof(); }), kErrObjectClosed);
    EXPECT_EQ(ErrorNumberOf([&] { rs->Close(); }), kErrObjectClosed);
    EXPECT_EQ(ErrorNumberOf([&] { rs->Fields().Count(); }), kErrObjectClosed);
    Recordset fresh;
    EXPECT_EQ(fresh.State(), adStateClosed);
    EXPECT_EQ(fresh.NextRecordset(), nullptr);
    EXPECT_EQ(ErrorNumberOf([&] { fresh.Open("SELECT 1", nullptr); }), kErrConnectionInvalid);
}

TEST(RecordsetNavigation, NextRecordsetHandsOutTheFurtherResultsInOrder) {
    ResultSet closed;  // a statement without rows
    ResultSet second;
    second.has_rows = true;
    second.columns = {Column("n", adInteger)};
    second.rows = {{Variant(std::int32_t(42))}};
    auto rs = HandBuilt({Column("a", adInteger)}, {}, adLockReadOnly, {closed, second});
    auto next = rs->NextRecordset();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->State(), adStateClosed);
    auto last = next->NextRecordset();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->Fields("N").Value(), Variant(std::int32_t(42)));
    EXPECT_EQ(last->NextRecordset(), nullptr);
    EXPECT_EQ(rs->NextRecordset(), nullptr);
}

TEST(RecordsetNavigation, RecordsetTravelsInAVariant) {
    RecordsetPtr rs = ThreeRows();
    Variant held{vb::ObjectPtr(rs)};
    auto back = std::dynamic_pointer_cast<Recordset>(held.Obj());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->RecordCount(), 3);
}

}  // namespace
}  // namespace qv::ado
