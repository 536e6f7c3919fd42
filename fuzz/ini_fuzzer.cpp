// SPDX-License-Identifier: Apache-2.0
// Fuzz target for INI data: the first input line is the INI file's target name, the rest its
// text. The text goes through the parser and writer, through LoadINIData and, for some inputs,
// through a change that merges package data into it and writes the INI file for the target.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "formats/ini_data.h"
#include "fuzz_support.h"
#include "rtplan.h"

namespace {

using rtplan::formats::ParseIni;
using rtplan::formats::WriteIni;
using rtplan::fuzz::Check;
using rtplan::model::IniData;

std::string JoinCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

// A written document reads back into the document it was written from.
void CheckWriteReadsBack(std::string_view text) {
    IniData first;
    ParseIni(first, text);
    const std::string written = WriteIni(first);
    IniData second;
    ParseIni(second, written);
    Check(WriteIni(second) == written, "a written INI document reads back unchanged", written);

    // Merging and taking out, also a document into itself, never fails.
    IniData merged = first;
    rtplan::formats::AddIni(merged, second);
    rtplan::formats::AddIni(merged, merged);
    rtplan::formats::SubtractIni(merged, first);
    rtplan::formats::SubtractIni(merged, merged);
}

// Installs a package whose INI data merges into the caller's document, and checks every
// INI file the script sends: it holds exactly the layout the writer gives its own parse.
void CheckWrittenIniFiles(RtConfiguration* configuration) {
    char script[4096] = {};
    static RtComponent* const lib = rtplan::fuzz::FixedPackage("lib", "1.0");  // inline INI data
    RtComponent* request[1] = {lib};
    const int32_t result =
        Install(configuration, request, 1, script, sizeof(script) - 1, nullptr, 0);
    if (result != RTPLAN_OK) return;
    const std::string scriptText = rtplan::fuzz::ReadWholeFile(script).value_or("");
    const std::string problem = rtplan::fuzz::ScriptProblem(scriptText);
    Check(problem.empty(), "the action script is well formed", problem + "\n" + scriptText);
    std::string_view rest = scriptText;
    const std::string prefix = "send\t" + rtplan::fuzz::WorkFolder() + "/rtini";
    for (std::size_t at = rest.find(prefix); at != std::string_view::npos;
         at = rest.find(prefix, at + 1)) {
        const std::size_t tab = rest.find('\t', at + 5);
        const std::string host(rest.substr(at + 5, tab - at - 5));
        const std::string stored = JoinCrLf(rtplan::fuzz::ReadWholeFile(host).value_or(""));
        // Read as a target file is read: keys before the first section are its content.
        IniData read;
        ParseIni(read, stored, rtplan::formats::LeadingKeys::Kept);
        Check(WriteIni(read) == stored, "a written INI file reads back unchanged", stored);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rtplan::fuzz::SetUpProcess();
    rtplan::fuzz::FixedCataloguePackages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = input.find('\n');
    const std::string name(input.substr(0, lineEnd));
    const std::string text(lineEnd == std::string_view::npos ? std::string_view()
                                                             : input.substr(lineEnd + 1));

    CheckWriteReadsBack(text);

    RtConfiguration* configuration = NewConfiguration("PPC", "RTOS", "3.0");
    Check(configuration != nullptr, "a configuration is made");
    // The strings reach the export as C strings: they end at their first NUL.
    const std::size_t nameLength = std::strlen(name.c_str());
    const bool nameOk =
        nameLength > 0 && std::string_view(name.c_str(), nameLength).find_first_of("\t\r\n") ==
                              std::string_view::npos;
    const bool textOk = !text.empty() && text[0] != '\0';
    const int32_t loaded = LoadINIData(configuration, name.c_str(), text.c_str());
    Check(loaded == (nameOk && textOk ? RTPLAN_OK : RTPLAN_INVALID_ARGUMENTS),
          "LoadINIData refuses exactly the bad names and empty texts");
    if (loaded == RTPLAN_OK && size > 0 && (data[0] & 1) != 0) CheckWrittenIniFiles(configuration);
    Check(DestroyConfiguration(configuration) == RTPLAN_OK, "the configuration is destroyed");
    rtplan::fuzz::EmptyWorkFolder();
    return 0;
}
