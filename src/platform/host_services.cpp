// SPDX-License-Identifier: Apache-2.0
// The switch between the host's own services and a replacement that a test puts in
// their place.
#include "platform/host_services.h"

namespace rtplan::platform {
namespace {

HostServices* g_active = nullptr;

}  // namespace

HostServices& Host() { return g_active != nullptr ? *g_active : NativeHost(); }

ScopedHostOverride::ScopedHostOverride(HostServices& replacement) : previous_(g_active) {
    g_active = &replacement;
}

ScopedHostOverride::~ScopedHostOverride() { g_active = previous_; }

}  // namespace rtplan::platform
