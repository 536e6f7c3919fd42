// SPDX-License-Identifier: Apache-2.0
// INI documents: parsing, the written layout, merging and subtracting.
#include "formats/ini_data.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "formats/markup.h"
#include "model/compare_no_case.h"
#include "platform/host_services.h"

namespace rtplan::formats {
namespace {

using View = std::string_view;
constexpr std::size_t kNpos = View::npos;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One key line holding "=". The key name is the first word before the first
// "="; a line with no word there (it starts with "=" or has only blanks before
// it) gives a key with an empty name, so that the line survives a write and a
// read-back unchanged. The text after "=" is split at every ";" without
// trimming; a final ";" adds no value and leaves the key open, as does an empty text.
IniKey ParseKeyLine(View line, std::size_t eq) {
    IniKey key;
    View before = line.substr(0, eq);
    std::size_t start = 0;
    while (start < before.size() && IsBlank(before[start])) ++start;
    std::size_t end = start;
    while (end < before.size() && !IsBlank(before[end])) ++end;
    key.name.assign(before.substr(start, end - start));

    View rest = line.substr(eq + 1);
    if (rest.empty()) return key;  // no value, open
    key.closed = rest.back() != ';';
    if (!key.closed) rest.remove_suffix(1);
    for (;;) {
        std::size_t semi = rest.find(';');
        key.values.emplace_back(rest.substr(0, semi));
        if (semi == kNpos) break;
        rest.remove_prefix(semi + 1);
    }
    return key;
}

IniSection ParseSection(View name, View body) {
    IniSection section;
    section.name.assign(name);
    ToUpper(section.name);
    std::size_t p = 0;
    while (p < body.size()) {
        std::size_t end = body.find_first_of("\r\n", p);
        if (end == kNpos) end = body.size();
        View line = body.substr(p, end - p);
        std::size_t eq = line.find('=');
        if (eq != kNpos) section.keys.push_back(ParseKeyLine(line, eq));
        p = end + 1;
    }
    return section;
}

IniSection* FindSection(IniData& data, const std::string& name) {
    for (IniSection& section : data.sections) {
        if (section.name == name) return &section;
    }
    return nullptr;
}

std::vector<IniKey>::iterator FindKey(IniSection& section, const std::string& name) {
    for (auto it = section.keys.begin(); it != section.keys.end(); ++it) {
        if (model::EqualNoCase(it->name, name)) return it;
    }
    return section.keys.end();
}

}  // namespace

void ParseIni(IniData& data, View text, LeadingKeys leading) {
    data.Clear();
    std::size_t open = text.find('[');
    if (leading == LeadingKeys::Kept)
        data.leadingKeys = ParseSection("", open == kNpos ? text : text.substr(0, open)).keys;
    while (open != kNpos) {
        std::size_t close = text.find(']', open + 1);
        if (close == kNpos) return;
        // The body runs to the next "[" anywhere, even inside a value.
        std::size_t next = text.find('[', close + 1);
        View body =
            next == kNpos ? text.substr(close + 1) : text.substr(close + 1, next - close - 1);
        data.sections.push_back(ParseSection(text.substr(open + 1, close - open - 1), body));
        open = next;
    }
}

model::ResultCode LoadIniFile(IniData& data, const std::string& path) {
    std::optional<std::string> text = ReadTextFile(path);
    if (!text) return model::ResultCode::FileIoError;
    ParseIni(data, *text);
    return model::ResultCode::Success;
}

std::string KeyLine(const IniKey& key) {
    std::string line = key.name;
    line += '=';
    for (std::size_t i = 0; i < key.values.size(); ++i) {
        if (i > 0) line += ';';
        line += key.values[i];
    }
    if (!key.closed && !key.values.empty()) line += ';';
    return line;
}

std::string WriteIni(const IniData& data) {
    std::string out;
    auto writeKeys = [&out](const std::vector<IniKey>& keys) {
        for (const IniKey& key : keys) {
            out += KeyLine(key);
            out += '\n';
        }
        out += '\n';
    };
    if (!data.leadingKeys.empty()) writeKeys(data.leadingKeys);
    for (const IniSection& section : data.sections) {
        out += '[';
        out += section.name;
        out += "]\n";
        writeKeys(section.keys);
    }
    return out;
}

bool SameSettings(const IniData& a, const IniData& b) {
    using KeyForm = std::tuple<std::string, std::vector<std::string>, bool>;
    using SectionForm = std::pair<std::string, std::vector<KeyForm>>;
    auto keyForms = [](const std::vector<IniKey>& keys) {
        std::vector<KeyForm> forms;
        for (const IniKey& key : keys) forms.emplace_back(key.name, key.values, key.closed);
        std::sort(forms.begin(), forms.end());
        return forms;
    };
    auto sectionForms = [&keyForms](const IniData& data) {
        std::vector<SectionForm> forms;
        for (const IniSection& section : data.sections)
            forms.emplace_back(section.name, keyForms(section.keys));
        std::sort(forms.begin(), forms.end());
        return forms;
    };
    return keyForms(a.leadingKeys) == keyForms(b.leadingKeys) && sectionForms(a) == sectionForms(b);
}

model::ResultCode WriteIniFile(const IniData& data, const std::string& path) {
    return platform::Host().WriteTextFile(path, WriteIni(data)) ? model::ResultCode::Success
                                                                : model::ResultCode::FileIoError;
}

void AddIni(IniData& data, const IniData& other) {
    // Merging a document into itself reads a copy taken before any change.
    const IniData copy = &other == &data ? other : IniData();
    const IniData& from = &other == &data ? copy : other;
    for (const IniSection& source : from.sections) {
        IniSection* target = FindSection(data, source.name);
        if (target == nullptr) {
            data.sections.push_back(source);
            continue;
        }
        for (const IniKey& key : source.keys) {
            auto found = FindKey(*target, key.name);
            if (found == target->keys.end()) {
                target->keys.push_back(key);
            } else if (found->closed) {
                found->values = key.values;
                found->closed = key.closed;
            } else {
                found->values.insert(found->values.end(), key.values.begin(), key.values.end());
            }
        }
    }
}

void SubtractIni(IniData& data, const IniData& other) {
    // Subtracting a document from itself must not read what it is removing.
    const IniData copy = &other == &data ? other : IniData();
    const IniData& source = &other == &data ? copy : other;
    for (const IniSection& section : source.sections) {
        auto target = data.sections.begin();
        while (target != data.sections.end() && target->name != section.name) ++target;
        if (target == data.sections.end()) continue;
        for (const IniKey& key : section.keys) {
            auto found = FindKey(*target, key.name);
            if (found == target->keys.end()) continue;
            for (const std::string& value : key.values) {
                for (auto v = found->values.begin(); v != found->values.end(); ++v) {
                    if (*v == value) {
                        found->values.erase(v);
                        break;
                    }
                }
            }
            if (found->values.empty()) target->keys.erase(found);
        }
        if (target->keys.empty()) data.sections.erase(target);
    }
}

}  // namespace rtplan::formats
