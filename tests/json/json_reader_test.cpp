// The JSON reader on a table of texts: the structure it returns and the exact error lines it leaves.
#include "json/json_reader.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "json_shape.h"
#include "platform/system/thread_state.h"

namespace qv::json {
namespace {

using testing::Shape;

struct ReadCase {
    const char* name;
    std::string text;
    std::string shape;
    std::string errors;
};

std::vector<ReadCase> ReadCases() {
    return {
        {"ObjectWithoutColon", R"({"k" 5})", R"({"k":5})", "Invalid Key at position 6 : k\r\n"},
        {"ListCutAfterNumber", "[1,2", "[1,<empty>]", "Missing ']': [1,2\r\n"},
        {"ListCutAfterOnlyNumber", "[5", "[<empty>]", "Missing ']': [5\r\n"},
        {"EmptyText", "", "<nothing>", "Invalid JSON"},
        {"BlankText", "  \t ", "<nothing>", "Invalid JSON"},
        {"Scalar", "42", "<nothing>", "Invalid JSON"},
        {"LeadingBlanksAndBreaks", " \t\r\n[1]", "[1]", ""},
        {"ObjectInParentheses", R"( ( {"a":1} ) ignored)", R"({"a":1})", ""},
        {"EmptyContainers", R"({"a":{},"b":[]})", R"({"a":{},"b":[]})", ""},
        {"Leaves", R"([null,true,false,"x",'y',0.50])", R"([null,true,false,"x","y",0.5])", ""},
        {"LineComment", "// note\n[1]", "[1]", ""},
        {"BlockComment", "/* note */[1]", "[1]", ""},
        {"BlockCommentEndsAtArmedSlash", "[/* a * b / c */ 1]", "[]", "Type mismatch: c */ 1]\r\n"},
        {"LineCommentEndsAtSingleSlash", "[// a / 7\n]", "[7]", ""},
        {"ElementsWithoutComma", "[1 2]", "[1,2]", ""},
        {"CommaBeforeClosingBracket", "[1,2,]", "[1,2]", "Type mismatch: ]\r\n"},
        {"BareKeyDropsBlank", "{ab c: 1}", R"({"abc":1})", ""},
        {"MixedQuotesInKeys", R"({'a':1,"b":2})", R"({"a":1,"b":2})", ""},
        {"ColonInsideQuotedKey", R"({"a:b":1})", R"({"a:b":1})", ""},
        {"KeysCaseSensitive", R"({"a":1,"A":2})", R"({"a":1,"A":2})", ""},
        {"RepeatedKeyEndsObject", R"({"a":1,"a":2,"b":3})", R"({"a":1})",
         "This key is already associated with an element of this collection: a\r\n"},
        {"EscapeOfOrdinaryLetter", R"(["\x"])", R"(["x"])", ""},
        {"EscapedSingleQuote", R"(['it\'s'])", R"(["it's"])", ""},
        {"Escapes", R"(["\"\\\/\b\f\n\r\t"])", "[\"\"\\/\b\f\n\r\t\"]", ""},
        {"ShortUnicodeEscapeConsumesQuote", R"(["\u41"xy"])", R"(["Ay"])", ""},
        {"UnicodeEscape", R"(["\u4e2d\u6587"])", "[\"中文\"]", ""},
        {"SurrogatePair", R"(["\ud834\udd1e"])", "[\"\xF0\x9D\x84\x9E\"]", ""},
        {"LoneSurrogate", R"(["\ud800x"])", "[\"\xEF\xBF\xBDx\"]", ""},
        {"Numbers", "[1e3,-2.5,+7,-0,.5]", "[1000,-2.5,7,0,0.5]", ""},
        {"NumberRoundedToDecimalPrecision", "[0.1234567890123456789012345678951]", "[0.1234567890123456789012345679]",
         ""},
        {"NumberBeyondDecimalRange", "[1e29]", "[]", "Overflow: ]\r\n"},
        {"TinyNumberIsZero", "[1e-40]", "[0]", ""},
        {"LoneSign", "[-]", "[]", "Type mismatch: ]\r\n"},
        {"MisspeltTrueInObject", R"({"a":tru})", R"({"a":false,"tru}":<empty>})",
         "Invalid Boolean at position 6 : tru}\r\nMissing '}': {\"a\":tru}\r\n"},
        {"MisspeltNullEndsList", "[nul, 1]", "[<empty>]", "Invalid null value at position 2 : nul, 1]\r\n"},
        {"MisspeltFalseInNestedList", "[[fals], 2]", "[[false],false]",
         "Invalid Boolean at position 3 : fals], 2]\r\nInvalid Boolean at position 3 : fals], 2]\r\n"},
        {"ErrorEndsEveryLevel", R"({"a":[1,x],"b":2})", R"({"a":[1]})",
         "Type mismatch: x],\"b\":2}\r\nType mismatch: a\r\n"},
        {"UnterminatedText", R"(["abc)", R"(["abc"])", "Missing ']': [\"abc\r\n"},
        {"UnterminatedKey", R"({"ab)", R"({"ab":<empty>})", "Missing '}': {\"ab\r\n"},
        {"UnclosedObject", "{", "{}", "Missing '}': {\r\n"},
        {"PositionsCountCharacters", R"({"é" 5})", R"({"é":5})", "Invalid Key at position 6 : é\r\n"},
        {"LastTwentyCharacters", R"(["abcdefghijklmnopqrstuvwxyz")", R"(["abcdefghijklmnopqrstuvwxyz"])",
         "Missing ']': hijklmnopqrstuvwxyz\"\r\n"},
        {"NonAsciiPassesThrough", "{\"名稱\":\"台積電\"}", "{\"名稱\":\"台積電\"}", ""},
    };
}

class JsonReaderCase : public ::testing::TestWithParam<ReadCase> {};

TEST_P(JsonReaderCase, GivesStructureAndErrorLines) {
    const ReadCase& c = GetParam();
    const vb::ObjectPtr read = FunObj_JsonParse(c.text);
    EXPECT_EQ(Shape(read), c.shape);
    EXPECT_EQ(FunStr_JsonErrors(), c.errors);
}

INSTANTIATE_TEST_SUITE_P(Texts, JsonReaderCase, ::testing::ValuesIn(ReadCases()),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

TEST(JsonReader, ContainersNestedPastTheLimitEndTheReadWithOneLinePerLevel) {
    const std::string deepest(kMaxJsonNesting, '[');
    FunObj_JsonParse(deepest + std::string(kMaxJsonNesting, ']'));
    EXPECT_EQ(FunStr_JsonErrors(), "");

    FunObj_JsonParse(std::string(100000, '['));
    const std::string errors = FunStr_JsonErrors();
    const std::string line = "Out of stack space: " + std::string(20, '[') + "\r\n";
    ASSERT_EQ(errors.size(), line.size() * kMaxJsonNesting);
    EXPECT_EQ(errors.substr(0, line.size()), line);
}

// Runs `work` on a new thread whose stack has `bytes`, as a client's worker thread may have.
void RunOnThreadWithStack(std::size_t bytes, std::function<void()> work) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, bytes), 0);
    pthread_t thread;
    const auto run = [](void* given) -> void* {
        (*static_cast<std::function<void()>*>(given))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &work), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// Objects and lists taking turns, `levels` deep: [{"k":[{"k":…}]}].
std::string AlternatingNesting(int levels) {
    std::string opening, closing;
    for (int level = 0; level < levels; ++level) {
        opening += level % 2 == 0 ? "[" : R"({"k":)";
        closing.insert(0, level % 2 == 0 ? "]" : "}");
    }
    return opening + (levels % 2 == 1 ? "" : "0") + closing;
}

// How many containers deep the first member or element of each container goes.
int NestingDepth(vb::Variant value) {
    int depth = 0;
    for (;;) {
        if (value.Type() != vb::VarType::Object) return depth;
        // The member is copied out before `value` lets go of the container that holds it.
        if (const auto* dictionary = dynamic_cast<const vb::Dictionary*>(value.Obj().get())) {
            const vb::Variant member = *dictionary->Find(vb::Variant("k"));
            value = member;
        } else if (const auto* collection = dynamic_cast<const vb::Collection*>(value.Obj().get())) {
            if (collection->Count() == 0) return depth + 1;
            const vb::Variant element = collection->Item(1L);
            value = element;
        } else {
            return depth;
        }
        ++depth;
    }
}

TEST(JsonReader, TheDeepestAcceptedTextIsReadOnAThreadWithTheSmallestClientStack) {
    int depth = 0;
    std::string errors, too_deep_errors;
    RunOnThreadWithStack(kSmallestClientStack, [&] {
        depth = NestingDepth(vb::Variant(FunObj_JsonParse(AlternatingNesting(kMaxJsonNesting))));
        errors = FunStr_JsonErrors();
        FunObj_JsonParse(AlternatingNesting(kMaxJsonNesting + 1));
        too_deep_errors = FunStr_JsonErrors();
    });
    EXPECT_EQ(depth, kMaxJsonNesting);
    EXPECT_EQ(errors, "");
    // The innermost object cannot take the list one level too deep: it and every container around it
    // add a line, the objects with their key, the lists with the 20 characters from where they stopped.
    std::string lines = "Out of stack space: k\r\nOut of stack space: []";
    for (int i = 0; i < 9; ++i) lines += "}]";
    lines += "\r\nOut of stack space: k\r\n";
    EXPECT_EQ(too_deep_errors.substr(0, lines.size()), lines);
    EXPECT_EQ(std::count(too_deep_errors.begin(), too_deep_errors.end(), '\n'), kMaxJsonNesting);
}

TEST(JsonReader, AMisspeltLiteralQuotesAtMost200CharactersOfTheRest) {
    const std::string rest = "tru, " + std::string(300, 'x') + "]";
    FunObj_JsonParse("[" + rest);
    EXPECT_EQ(FunStr_JsonErrors(), "Invalid Boolean at position 2 : " + rest.substr(0, 200) + "\r\n");

    // Many misspelt values in one object leave lines that grow with the text, not with its square.
    std::string members = "{";
    for (int i = 0; i < 20000; ++i) members += "k" + std::to_string(i) + ":nul ";
    FunObj_JsonParse(members);
    EXPECT_LT(FunStr_JsonErrors().size(), 300u * 20000u);
}

TEST(JsonReader, EachReadStartsWithoutTheErrorsOfTheLast) {
    FunObj_JsonParse("[1,");
    EXPECT_NE(FunStr_JsonErrors(), "");
    FunObj_JsonParse("[1]");
    EXPECT_EQ(FunStr_JsonErrors(), "");
    FunObj_JsonParse("x");
    ResetThreadState();
    EXPECT_EQ(FunStr_JsonErrors(), "");
}

TEST(JsonReader, LongTextsWithAndWithoutEscapesArriveWhole) {
    std::string escaped = "[\"", expected_escaped;
    std::string plain = "'", expected_plain;
    for (int i = 0; i < 200000; ++i) {
        escaped += R"(ab\"\n\u4e2d\\)";
        expected_escaped += "ab\"\n中\\";
        plain += R"(x"y )";  // in a single-quoted text the double quote is an ordinary character
        expected_plain += "x\"y ";
    }
    const vb::ObjectPtr read = FunObj_JsonParse(escaped + "\", " + plain + "']");
    EXPECT_EQ(FunStr_JsonErrors(), "");
    const auto& list = dynamic_cast<const vb::Collection&>(*read);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Item(1L).Str(), expected_escaped);
    EXPECT_EQ(list.Item(2L).Str(), expected_plain);
}

TEST(JsonReader, AnObjectWithManyMembersKeepsTheirOrderAndEndsAtARepeatedKey) {
    std::string text = "{";
    for (int i = 999; i >= 0; --i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    const vb::ObjectPtr read = FunObj_JsonParse(text + "\"K5\":-5}");
    EXPECT_EQ(FunStr_JsonErrors(), "");
    const auto& members = dynamic_cast<const vb::Dictionary&>(*read);
    const auto keys = members.Keys();
    ASSERT_EQ(keys.size(), 1001u);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(keys[static_cast<std::size_t>(i)].Str(), "k" + std::to_string(999 - i));
        EXPECT_EQ(Shape(*members.Find(vb::Variant("k" + std::to_string(i)))), std::to_string(i));
    }
    EXPECT_EQ(Shape(*members.Find(vb::Variant("K5"))), "-5");  // keys compare exactly

    const vb::ObjectPtr repeated = FunObj_JsonParse(text + "\"k500\":0,\"after\":1}");
    EXPECT_EQ(FunStr_JsonErrors(), "This key is already associated with an element of this collection: k500\r\n");
    const auto& kept = dynamic_cast<const vb::Dictionary&>(*repeated);
    EXPECT_EQ(kept.Count(), 1000);
    EXPECT_EQ(Shape(*kept.Find(vb::Variant("k500"))), "500");
    EXPECT_FALSE(kept.Exists(vb::Variant("after")));
}

TEST(JsonReader, KeepsMembersInInsertionOrder) {
    const vb::ObjectPtr read = FunObj_JsonParse(R"({"z":1,"a":2,"m":3})");
    const auto keys = dynamic_cast<vb::Dictionary&>(*read).Keys();
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].Str(), "z");
    EXPECT_EQ(keys[1].Str(), "a");
    EXPECT_EQ(keys[2].Str(), "m");
}

}  // namespace
}  // namespace qv::json
