// SPDX-License-Identifier: Apache-2.0
// Test-only text of everything a CDF read produced (result code, every field of every package,
// stack and section, in order), so that two readers' results compare as two strings.
#ifndef RTPLAN_TESTS_ORACLE_READ_RESULT_TEXT_H
#define RTPLAN_TESTS_ORACLE_READ_RESULT_TEXT_H

#include <string>
#include <vector>

#include "formats/cdf_reader.h"
#include "model/result_code.h"

namespace rtplan::oracle {

// One line a field, each value in brackets so that empty values and line breaks show.
std::string ReadResultText(model::ResultCode result, const formats::CdfContent& content);

}  // namespace rtplan::oracle

#endif  // RTPLAN_TESTS_ORACLE_READ_RESULT_TEXT_H
