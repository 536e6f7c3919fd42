// SPDX-License-Identifier: Apache-2.0
// The switch between the host's own services and a replacement that a test puts in
// their place, and the text-mode read built on the byte read.
#include "platform/host_services.h"

#include "platform/line_ends.h"

namespace rtplan::platform {
namespace {

HostServices* g_active = nullptr;

}  // namespace

std::optional<std::string> HostServices::ReadTextFile(const std::string& path) {
    std::optional<std::string> text = ReadFileBytes(path);
    if (text) JoinCrLf(*text);
    return text;
}

HostServices& Host() { return g_active != nullptr ? *g_active : NativeHost(); }

ScopedHostOverride::ScopedHostOverride(HostServices& replacement) : previous_(g_active) {
    g_active = &replacement;
}

ScopedHostOverride::~ScopedHostOverride() { g_active = previous_; }

}  // namespace rtplan::platform
