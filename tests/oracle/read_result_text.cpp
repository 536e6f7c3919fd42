// SPDX-License-Identifier: Apache-2.0
// The text of a CDF read's results for the reader comparisons.
#include "oracle/read_result_text.h"

#include <typeinfo>

#include "formats/ini_data.h"
#include "model/dependency.h"

namespace rtplan::oracle {
namespace {

// Builds a plain text picture of one reader result, so that comparing two readers comes down to
// comparing two strings. ReadResultText walks the packages, stacks and sections in their list
// order and feeds one Text object. Base and Features write the parts that are shared between
// element kinds. Values end up in Field, which indents by the current depth, while Open and Close
// move that depth and must be paired. Because order is kept, two results with the same elements in
// another order give different text. A field that is not written here cannot make a comparison
// fail.
class Text {
public:
    // Returns the object so that calls can be chained. The value goes in unescaped, so a line
    // break inside it continues on an unindented line.
    Text& Field(const char* name, const std::string& value) {
        text_ += std::string(depth_, ' ') + name + "[" + value + "]\n";
        return *this;
    }
    Text& Field(const char* name, long value) { return Field(name, std::to_string(value)); }
    Text& Identity(const char* name, const model::Identity& identity) {
        return Field(name, identity.name + "|" + identity.version.text() + "|" + identity.title);
    }
    // Two spaces a level: a field inside a package starts at column two, and after Close the next
    // one is back at column zero.
    void Open(const char* name) {
        text_ += std::string(depth_, ' ') + name + "\n";
        depth_ += 2;
    }
    void Close() { depth_ -= 2; }
    // Moves the text out, so this has to be the last call on the object.
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
    int depth_ = 0;
};

void Features(Text& out, const std::vector<model::Feature>& features) {
    for (const model::Feature& feature : features) {
        out.Identity("feature", feature.identity)
            .Field("select", static_cast<long>(feature.select));
    }
}

void Base(Text& out, const model::ComponentBase& base) {
    out.Identity("identity", base.identity)
        .Field("visibility", static_cast<long>(base.visibility))
        .Field("hideVersion", base.hideVersion)
        .Field("abstract", base.abstract)
        .Field("oldestCompatible", base.oldestCompatibleVersion.text())
        .Field("compatibility", base.compatibility.text())
        .Field("processors", base.processors);
    Features(out, base.features);
    for (const model::IniEntry& entry : base.mergedIni) {
        // The merged content is compared in its written INI form, not as a data structure.
        out.Field("ini", entry.name).Field("iniContent", formats::WriteIni(entry.content));
    }
    for (const model::Identity& os : base.osEntries) out.Identity("os", os);
    for (const std::string& deviceClass : base.deviceClasses) out.Field("deviceClass", deviceClass);
}

}  // namespace

std::string ReadResultText(model::ResultCode result, const formats::CdfContent& content) {
    Text out;
    out.Field("result", static_cast<long>(result));
    out.Field("missingStackImage", content.missingStackImage ? 1 : 0);
    const auto& packages = content.packages;
    const auto& stacks = content.stacks;
    const auto& sections = content.sections;
    for (const model::Package& package : packages) {
        out.Open("package");
        Base(out, package);
        out.Field("folder", package.folder).Field("rts", package.rts);
        for (const auto& dependency : package.dependencies) {
            // Binding a reference first gives typeid a plain object expression. For a polymorphic
            // class it then names the derived type, so two dependencies with equal identities but
            // different classes still differ. The spelling of the name depends on the compiler,
            // which is harmless as both texts come from the same program.
            const model::BaseDependency& kind = *dependency;
            out.Identity("dependency", kind.identity).Field("class", typeid(kind).name());
        }
        for (const model::Codebase& codebase : package.codebases) {
            // Four parts share one line, divided by "|": file name, target, version and the kind
            // as a number.
            out.Field("codebase", codebase.fileName + "|" + codebase.target + "|" +
                                      codebase.version.text() + "|" +
                                      std::to_string(static_cast<int>(codebase.kind)));
        }
        for (const model::MergeIniFile& file : package.mergeIniFiles) {
            out.Field("mergeIniFile", file.fileName + "|" + file.target);
        }
        out.Close();
    }
    for (const model::SoftwareStack& stack : stacks) {
        out.Open("stack");
        out.Field("name", stack.name)
            .Field("title", stack.title)
            .Field("abstract", stack.abstract)
            .Field("type", static_cast<long>(stack.type))
            .Field("group", stack.group);
        for (const model::StackItem& item : stack.items) {
            out.Identity("item", item.identity)
                .Field("oldest", item.oldestCompatible.text())
                .Field("kind", static_cast<long>(item.kind));
        }
        for (const model::Identity& os : stack.osEntries) out.Identity("os", os);
        for (const std::string& processor : stack.processors) out.Field("processor", processor);
        for (const std::string& deviceClass : stack.deviceClasses) {
            out.Field("deviceClass", deviceClass);
        }
        out.Close();
    }
    for (const model::Section& section : sections) {
        out.Open("section");
        out.Identity("identity", section.identity).Field("abstract", section.abstract);
        Features(out, section.features);
        out.Close();
    }
    return out.Take();
}

}  // namespace rtplan::oracle
