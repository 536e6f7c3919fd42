// SPDX-License-Identifier: Apache-2.0
// Bodies of the configuration exports: creating, loading, adjusting, listing and
// destroying configurations.
//
// Null strings: the C wrapper rejects them before these bodies run. A null
// processor, OS name or OS version makes NewConfiguration return null (no
// configuration is made) and LoadConfiguration return InvalidArguments; a null
// (or empty) text makes LoadINIData return InvalidArguments and change nothing.
#include <memory>
#include <new>
#include <string>

#include "formats/ini_data.h"
#include "interface/buffer_conventions.h"
#include "interface/operations.h"
#include "interface/result_codes.h"
#include "model/result_code.h"
#include "platform/line_ends.h"
#include "target/configuration.h"

namespace rtplan::interface {

using model::ResultCode;

Configuration* NewConfigurationExport(std::string_view processor, std::string_view osName,
                                      std::string_view osVersion) {
    // The only failure is exhausted memory, reported as a null handle.
    try {
        return new Configuration(processor, osName, osVersion);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

int32_t LoadConfigurationExport(std::string_view path, std::string_view processor,
                                std::string_view osName, std::string_view osVersion, bool reset,
                                Configuration** out) {
    // Owned here until it is handed out, so a failure (or an exception)
    // leaves nothing behind.
    auto configuration = std::make_unique<Configuration>(processor, osName, osVersion);
    const ResultCode loaded = configuration->Load(std::string(path));
    if (reset) {
        // Whatever the file held or lacked, the caller gets an empty target
        // with the removal of every recorded file planned.
        configuration->ResetToEmpty();
    } else if (loaded != ResultCode::Success) {
        return ToInt(loaded);
    }
    *out = configuration.release();
    return ToInt(ResultCode::Success);
}

int32_t SetDeviceGroupExport(Configuration* configuration, std::string_view group) {
    configuration->SetDeviceGroup(group);
    return ToInt(ResultCode::Success);
}

int32_t LoadINIDataExport(Configuration* configuration, std::string_view name,
                          std::string_view text) {
    // The name becomes a target path in send and del lines of the action
    // script, whose fields are TAB-separated, one action a line.
    if (platform::HoldsLineBreakOrTab(name)) {
        return ToInt(ResultCode::InvalidArguments);
    }
    // Keys before the first section are part of what the target's file holds.
    model::IniData content;
    formats::ParseIni(content, text, formats::LeadingKeys::Kept);
    configuration->RecordIni(name, content);
    return ToInt(ResultCode::Success);
}

int32_t DestroyConfigurationExport(Configuration* configuration) {
    delete configuration;
    return ToInt(ResultCode::Success);
}

int32_t ListComponentsExport(const Configuration* configuration, RtComponent** results,
                             int32_t count) {
    // Truncate variant: the first count components in list order, never an overflow.
    HandleArrayWriter<RtComponent> writer(results, count);
    for (const auto& component : configuration->Installed()) {
        if (!writer.Store(ToHandle(component.get()))) {
            break;
        }
    }
    return writer.written();
}

}  // namespace rtplan::interface
