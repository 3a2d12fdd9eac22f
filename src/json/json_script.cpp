// cJSONScript. One thread per instance.
#include "json/json_script.h"

#include <vector>

#include "json/json_reader.h"
#include "platform/ui/prompter.h"
#include "platform/vb/conversions.h"
#include "platform/vb/decimal.h"
#include "platform/vb/text.h"
#include "qvlink/errors.h"

namespace qv::json {
namespace {

const vb::Dictionary* AsDictionary(const vb::Variant& value) {
    return value.IsObject() ? dynamic_cast<const vb::Dictionary*>(value.Obj().get()) : nullptr;
}

const vb::Collection* AsCollection(const vb::Variant& value) {
    return value.IsObject() ? dynamic_cast<const vb::Collection*>(value.Obj().get()) : nullptr;
}

// The member `key` of an argument object; Empty when a dictionary has none. A collection has no keys,
// so reading one by key raises 5.
const vb::Variant& Member(const vb::Object& arguments, std::string_view key) {
    static const vb::Variant kEmpty;
    if (const auto* dictionary = dynamic_cast<const vb::Dictionary*>(&arguments)) {
        const vb::Variant* found = dictionary->Find(vb::Variant(std::string(key)));
        return found ? *found : kEmpty;
    }
    return dynamic_cast<const vb::Collection&>(arguments).Item(vb::Variant(std::string(key)));
}

// Counts one evaluation in progress for as long as it runs, whichever way it ends.
class NestingLevel {
public:
    explicit NestingLevel(long& nesting) : nesting_(nesting) { ++nesting_; }
    ~NestingLevel() { --nesting_; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;

private:
    long& nesting_;
};

}  // namespace

std::string cJSONScript::Eval(std::string_view sJSON) {
    const vb::ObjectPtr script = FunObj_JsonParse(sJSON);
    const std::string errors = FunStr_JsonErrors();
    if (!errors.empty()) {
        ui::MsgBox(errors, ui::kExclamation, "Parser Error");
        return {};
    }
    // A top-level object outputs nothing: its elements would be looked up by number, which a JSON
    // object never holds.
    const auto* list = dynamic_cast<const vb::Collection*>(script.get());
    if (!list) return {};
    cStringBuilder output;
    const long count = list->Count();
    for (long i = 1; i <= count; ++i) {
        const vb::Variant& element = list->Item(i);
        if (element.IsNull()) {
            output.Append("null");
        } else if (element.IsString()) {
            output.Append(element.Str());
        } else if (AsDictionary(element) || AsCollection(element)) {
            output.Append(ExecCommand(element));
        } else {
            vb::Raise(424);
        }
    }
    return output.toString();
}

std::string cJSONScript::ExecCommand(const vb::Variant& obj) {
    if (nesting_ >= kMaxNesting) return "ERROR: Nesting level exceeded.";
    const NestingLevel level(nesting_);
    switch (obj.Type()) {
        case vb::VarType::Null: return "null";
        case vb::VarType::String: return obj.Str();
        case vb::VarType::Date: return vb::CStr(obj);
        case vb::VarType::Boolean: return obj.Bool() ? "true" : "false";
        case vb::VarType::Object: break;
        default: return vb::Replace(vb::CStr(obj), ",", ".");  // Empty and numbers
    }
    if (const vb::Dictionary* commands = AsDictionary(obj)) return RunCommands(*commands);
    if (const vb::Collection* list = AsCollection(obj)) {
        cStringBuilder output;
        for (long i = 1; i <= list->Count(); ++i) output.Append(ExecCommand(list->Item(i)));
        return output.toString();
    }
    return {};
}

std::string cJSONScript::RunCommands(const vb::Dictionary& commands) {
    cStringBuilder output;
    for (const vb::Variant& key : commands.Keys()) output.Append(RunCommand(key.Str(), *commands.Find(key)));
    return output.toString();
}

std::string cJSONScript::RunCommand(const std::string& key, const vb::Variant& value) {
    // A text member carries its text; any other member must carry an argument object.
    const bool has_text = value.IsString();
    if (!has_text && !AsDictionary(value) && !AsCollection(value)) vb::Raise(424);
    const vb::Object* arguments = has_text ? nullptr : value.Obj().get();
    const auto required = [&]() -> const vb::Object& {
        if (!arguments) vb::Raise(424);
        return *arguments;
    };

    const std::string name = vb::LCase(key);
    if (name == "alert") {
        const std::string message = Argument(required(), "message");
        const std::string title = Argument(required(), "title");
        ui::MsgBox(message, ui::kInformation, title);
        return {};
    }
    if (name == "input") {
        const std::string prompt = Argument(required(), "prompt");
        const std::string title = Argument(required(), "title");
        const std::string default_text = Argument(required(), "default");
        return ui::InputBox(prompt, title, default_text);
    }
    if (name == "switch") return Switch(required());
    if (name == "set") {
        Set(required());
        return {};
    }
    if (name == "get") return Get(required());
    if (name == "if") return If(required());
    if (name == "return") {
        if (!has_text) vb::Raise(13);
        return value.Str();
    }
    std::string arguments_text;
    if (has_text) {
        arguments_text = value.Str();
    } else if (const vb::Dictionary* members = AsDictionary(value)) {
        std::vector<std::string> texts;
        for (const vb::Variant& item : members->Items()) texts.push_back(vb::CStr(item));
        arguments_text = vb::Join(texts, ",");
    }
    return "<%" + vb::UCase(key) + "(" + arguments_text + ")%>";
}

std::string cJSONScript::Argument(const vb::Object& arguments, std::string_view key) {
    return ExecCommand(Member(arguments, key));
}

std::string cJSONScript::Switch(const vb::Object& arguments) {
    // The default is evaluated first and always; only the matching entry's "return" is evaluated.
    std::string result = Argument(arguments, "default");
    const std::string wanted = vb::LCase(Argument(arguments, "case"));
    const vb::Collection* items = AsCollection(Member(arguments, "items"));
    if (!items) vb::Raise(424);
    for (long i = 1; i <= items->Count(); ++i) {
        const vb::Dictionary* entry = AsDictionary(items->Item(i));
        if (!entry) vb::Raise(424);
        if (vb::LCase(vb::CStr(Member(*entry, "case"))) == wanted) {
            result = ExecCommand(Member(*entry, "return"));
            break;
        }
    }
    return result;
}

std::string cJSONScript::If(const vb::Object& arguments) {
    const std::string value1 = Argument(arguments, "value1");
    const std::string value2 = Argument(arguments, "value2");
    const std::string type = vb::LCase(vb::CStr(Member(arguments, "type")));
    // Orderings compare the texts character by character, not as numbers.
    const int order = vb::StrComp(value1, value2, vb::CompareMode::Binary);
    bool holds = false;
    if (type == "eq")
        holds = vb::LCase(value1) == vb::LCase(value2);
    else if (type == "gt")
        holds = order > 0;
    else if (type == "lt")
        holds = order < 0;
    else if (type == "gte")
        holds = order >= 0;
    else if (type == "lte")
        holds = order <= 0;
    return Argument(arguments, holds ? "true" : "false");
}

std::string cJSONScript::Get(const vb::Object& arguments) {
    const std::string name = vb::CStr(Member(arguments, "name"));
    const vb::Variant* stored = variables_.Find(vb::Variant(name));
    std::string value = ExecCommand(stored ? *stored : vb::Variant());
    if (value.empty()) value = Argument(arguments, "default");
    return value;
}

void cJSONScript::Set(const vb::Object& arguments) {
    // The name is kept as given: a number name is a number key, which Get (looking up text) never finds.
    vb::Variant name = Member(arguments, "name");
    if (name.Type() == vb::VarType::Decimal) name = vb::Variant(vb::DecimalToDouble(name.Dec()));
    std::string value = Argument(arguments, "value");
    variables_.Set(name, vb::Variant(std::move(value)));
}

}  // namespace qv::json
