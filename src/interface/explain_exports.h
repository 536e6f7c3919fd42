// SPDX-License-Identifier: Apache-2.0
// The internal functions of the rtplan_ extension exports: the arguments are checked by the
// wrapper, these build the documents and copy them by the snprintf rule.
#ifndef RTPLAN_INTERFACE_EXPLAIN_EXPORTS_H
#define RTPLAN_INTERFACE_EXPLAIN_EXPORTS_H

#include <cstdint>
#include <string>

#include "model/component.h"
#include "model/component_base.h"
#include "model/package.h"
#include "stacks/change_plan.h"

namespace rtplan::target {
class Configuration;
}

namespace rtplan::interface {

using target::Configuration;

// Writes text and a NUL to out when text.size() < size; returns the length either way
// (InternalError for a text longer than INT32_MAX).
int32_t CopyDocument(const std::string& text, char* out, int32_t size);

// The plan, whyNot and whatBreaks exports leave the output failure their document reports
// (a File I/O error of the plan, or fixes that could not be checked) as the noted failure.
int32_t PlanChangeExport(const Configuration& configuration, const stacks::PlanRequest& request,
                         char* out, int32_t size);
int32_t WhyExport(const Configuration& configuration, const model::ComponentBase& item,
                  bool isPackage, char* out, int32_t size);
int32_t WhyNotExport(const Configuration& configuration, const model::Package& package, char* out,
                     int32_t size);
int32_t WhatBreaksExport(const Configuration& configuration, const model::Component& component,
                         char* out, int32_t size);
int32_t LastErrorExport(char* out, int32_t size);
// The "package" document of a catalogue package or an installed component.
int32_t PackageExport(const model::ComponentBase& item, char* out, int32_t size);
// The reader's findings for one file (for now: whether it can be read at all).
int32_t LintFileExport(const std::string& path, char* out, int32_t size);

}  // namespace rtplan::interface

#endif  // RTPLAN_INTERFACE_EXPLAIN_EXPORTS_H
