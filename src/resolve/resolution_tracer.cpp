// SPDX-License-Identifier: Apache-2.0
// The attached tracer of the planner (none unless an explanation is being built).
#include "resolve/resolution_tracer.h"

namespace rtplan::resolve::detail {

ResolutionTracer* attachedTracer = nullptr;

}  // namespace rtplan::resolve::detail
