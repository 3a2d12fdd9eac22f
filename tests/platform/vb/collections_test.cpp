// Dictionary and Collection: order, key rules, and VB's errors.
#include <gtest/gtest.h>

#include "platform/vb/collections.h"
#include "platform/vb/conversions.h"
#include "qvlink/errors.h"
#include "support/error_number.h"

namespace qv::vb {
namespace {

using qv::testing::ErrorNumberOf;

std::vector<std::string> Texts(const std::vector<Variant>& values) {
    std::vector<std::string> out;
    for (const Variant& v : values) out.push_back(CStr(v));
    return out;
}

TEST(Dictionary, KeepsInsertionOrderAndExactKeys) {
    Dictionary d;
    d.Add(Variant("2330"), Variant("台積電"));
    d.Add(Variant("2317"), Variant("鴻海"));
    d.Add(Variant("abc"), Variant(1.0));
    d.Add(Variant("ABC"), Variant(2.0));                        // another key under binary compare
    d.Add(Variant(std::int32_t{2330}), Variant("number key"));  // a number is not the text "2330"
    EXPECT_EQ(d.Count(), 5);
    EXPECT_EQ(Texts(d.Keys()), (std::vector<std::string>{"2330", "2317", "abc", "ABC", "2330"}));
    EXPECT_EQ(Texts(d.Items()), (std::vector<std::string>{"台積電", "鴻海", "1", "2", "number key"}));
    EXPECT_TRUE(d.Exists(Variant(2330.0)));  // numbers match by value, whatever their type
    EXPECT_EQ(CStr(d.Item(Variant("2317"))), "鴻海");
    EXPECT_EQ(ErrorNumberOf([&] { d.Add(Variant("2330"), Variant()); }), 457);
    EXPECT_EQ(ErrorNumberOf([&] { d.Add(Variant(std::int16_t{2330}), Variant()); }), 457);
}

TEST(Dictionary, RemovesSetsAndReadsMissingKeysAsTheScriptingRuntime) {
    Dictionary d;
    d.Add(Variant("a"), Variant(1.0));
    d.Add(Variant("b"), Variant(2.0));
    d.Add(Variant("c"), Variant(3.0));
    d.Remove(Variant("b"));
    EXPECT_EQ(Texts(d.Keys()), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(ErrorNumberOf([&] { d.Remove(Variant("b")); }), 32811);
    d.Set(Variant("a"), Variant(10.0));
    d.Set(Variant("d"), Variant(4.0));
    EXPECT_EQ(Texts(d.Items()), (std::vector<std::string>{"10", "3", "4"}));
    EXPECT_EQ(d.Find(Variant("x")), nullptr);
    EXPECT_EQ(d.Count(), 3);
    EXPECT_TRUE(d.Item(Variant("x")).IsEmpty());  // reading a missing key adds it
    EXPECT_EQ(d.Count(), 4);
    d.RemoveAll();
    EXPECT_EQ(d.Count(), 0);
}

TEST(Dictionary, TextCompareIgnoresCaseAndIsSetOnlyWhenEmpty) {
    Dictionary d;
    d.set_compare_mode(CompareMode::Text);
    d.Add(Variant("Key"), Variant(1.0));
    EXPECT_TRUE(d.Exists(Variant("KEY")));
    EXPECT_EQ(ErrorNumberOf([&] { d.Add(Variant("key"), Variant()); }), 457);
    EXPECT_EQ(ErrorNumberOf([&] { d.set_compare_mode(CompareMode::Binary); }), 5);
}

// Large dictionaries are looked up through an index: the key rules and the order must stay those of a
// small one, through additions, removals and reads of missing keys.
TEST(Dictionary, ManyMembersKeepTheirOrderAndTheKeyRules) {
    Dictionary d;
    std::vector<std::string> expected_keys;
    for (std::int32_t i = 0; i < 600; ++i) {
        d.Add(Variant("k" + std::to_string(i)), Variant(i));
        expected_keys.push_back("k" + std::to_string(i));
        if (i % 3 == 0) {
            d.Add(Variant(i), Variant("number " + std::to_string(i)));  // a number key beside the texts
            expected_keys.push_back(std::to_string(i));
        }
    }
    EXPECT_EQ(d.Count(), 800);
    EXPECT_EQ(Texts(d.Keys()), expected_keys);
    for (std::int32_t i = 0; i < 600; ++i) {
        const Variant* item = d.Find(Variant("k" + std::to_string(i)));
        ASSERT_NE(item, nullptr) << i;
        EXPECT_EQ(CLng(*item), i);
        EXPECT_EQ(d.Exists(Variant(static_cast<double>(i))), i % 3 == 0) << i;  // numbers by value
    }
    EXPECT_FALSE(d.Exists(Variant("3")));  // the text "3" is not the number 3
    EXPECT_FALSE(d.Exists(Variant("K1")));
    EXPECT_EQ(CStr(d.Item(Variant(std::int16_t{597}))), "number 597");
    EXPECT_EQ(ErrorNumberOf([&] { d.Add(Variant("k599"), Variant()); }), 457);
    EXPECT_EQ(ErrorNumberOf([&] { d.Add(Variant(300.0), Variant()); }), 457);

    for (std::int32_t i = 0; i < 600; i += 2) d.Remove(Variant("k" + std::to_string(i)));
    d.Remove(Variant(std::int32_t{3}));
    EXPECT_EQ(ErrorNumberOf([&] { d.Remove(Variant("k0")); }), 32811);
    EXPECT_EQ(d.Count(), 499);
    EXPECT_EQ(d.Find(Variant("k10")), nullptr);
    EXPECT_EQ(CLng(*d.Find(Variant("k11"))), 11);
    EXPECT_FALSE(d.Exists(Variant(std::int32_t{3})));
    EXPECT_TRUE(d.Item(Variant("new")).IsEmpty());  // reading a missing key adds it at the end
    const std::vector<Variant> keys = d.Keys();
    EXPECT_EQ(CStr(keys[0]), "0");  // the number key 0 stays where it was added, after the text "k0"
    EXPECT_EQ(CStr(keys[1]), "k1");
    EXPECT_EQ(CStr(keys[2]), "k3");
    EXPECT_EQ(CStr(keys.back()), "new");
    d.RemoveAll();
    EXPECT_EQ(d.Count(), 0);
    EXPECT_FALSE(d.Exists(Variant("k1")));
}

TEST(Dictionary, KeysOfEveryLengthAreKeptWhole) {
    Dictionary d;
    std::vector<std::string> expected_keys;
    for (int length = 0; length <= 40; ++length) {
        const std::string key = std::string(static_cast<std::size_t>(length), 'k') + (length % 2 ? "台" : "");
        d.Add(Variant(key), Variant(static_cast<double>(length)));
        expected_keys.push_back(key);
    }
    EXPECT_EQ(Texts(d.Keys()), expected_keys);
    for (int length = 0; length <= 40; ++length) {
        const Variant* item = d.Find(Variant(expected_keys[static_cast<std::size_t>(length)]));
        ASSERT_NE(item, nullptr) << length;
        EXPECT_EQ(CLng(*item), length);
    }
    EXPECT_FALSE(d.Exists(Variant(std::string(16, 'k') + "x")));
    d.Remove(Variant(expected_keys[16]));
    expected_keys.erase(expected_keys.begin() + 16);
    EXPECT_EQ(Texts(d.Keys()), expected_keys);
    EXPECT_EQ(ErrorNumberOf([&] { d.Add(Variant(expected_keys[30]), Variant()); }), 457);
}

TEST(Dictionary, ManyMembersUnderTextCompareIgnoreCase) {
    Dictionary d;
    d.set_compare_mode(CompareMode::Text);
    for (int i = 0; i < 100; ++i) d.Add(Variant("Key" + std::to_string(i)), Variant(static_cast<double>(i)));
    EXPECT_TRUE(d.Exists(Variant("KEY57")));
    EXPECT_EQ(CStr(*d.Find(Variant("key99"))), "99");
    EXPECT_EQ(ErrorNumberOf([&] { d.Add(Variant("kEy3"), Variant()); }), 457);
    EXPECT_EQ(CStr(d.Keys()[3]), "Key3");  // the key as it was added
}

TEST(Collection, NumbersItemsFromOneWithOptionalKeys) {
    Collection c;
    c.Add(Variant("first"));
    c.Add(Variant("second"), "K2");
    c.Add(Variant("zero"), "K0", Variant(std::int32_t{1}));          // before item 1
    c.Add(Variant("after-first"), std::nullopt, {}, Variant("k0"));  // after the item keyed K0
    EXPECT_EQ(c.Count(), 4);
    const char* expected[] = {"zero", "after-first", "first", "second"};
    for (long i = 1; i <= c.Count(); ++i) EXPECT_EQ(CStr(c.Item(i)), expected[i - 1]);
    EXPECT_EQ(CStr(c.Item(Variant("k2"))), "second");  // keys ignore case
    EXPECT_TRUE(c.Exists("K0"));
    c.Remove(Variant("K0"));
    c.Remove(Variant(std::int32_t{1}));
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(CStr(c.Item(1)), "first");
    EXPECT_FALSE(c.Exists("K0"));

    EXPECT_EQ(ErrorNumberOf([&] { c.Add(Variant(), "k2"); }), 457);
    EXPECT_EQ(ErrorNumberOf([&] { c.Item(0); }), 9);
    EXPECT_EQ(ErrorNumberOf([&] { c.Item(3); }), 9);
    EXPECT_EQ(ErrorNumberOf([&] { c.Item(Variant("missing")); }), 5);
    EXPECT_EQ(ErrorNumberOf([&] { c.Remove(Variant(std::int32_t{5})); }), 9);
}

TEST(Collection, HoldsObjectsSuchAsDictionaries) {
    Collection c;
    auto inner = std::make_shared<Dictionary>();
    inner->Add(Variant("x"), Variant(1.0));
    c.Add(Variant(ObjectPtr(inner)));
    const auto held = std::dynamic_pointer_cast<Dictionary>(c.Item(1).Obj());
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->Exists(Variant("x")));
}

}  // namespace
}  // namespace qv::vb
